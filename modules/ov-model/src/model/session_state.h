// Steps the session files share with the recovery copy and the restore.
#pragma once

#include <filesystem>

namespace ov_model::model {

class Model;

// Makes every queued recovery write stale and waits until none runs.
void cancel_recovery_writes(Model& m);
// The work is safe again (a copy written, or the session saved): the
// standing autosave problem goes.
void autosave_succeeded(Model& m);
// After a recovery copy was opened: the recovered work gets its own copy,
// then the earlier run's file it came from may go.
void settle_recovered(Model& m, const std::filesystem::path& opened);
// Ends the performance pass being recorded, as saving and restoring need.
void end_pass(Model& m);

}  // namespace ov_model::model
