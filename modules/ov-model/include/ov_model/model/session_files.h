// The working session's files: the document describing the model, opening
// (a session file or a recovery copy), restoring, saving, and the recovery
// copy kept while the user works.
#pragma once

#include <filesystem>
#include <optional>

#include "ov_model/session/session.h"

namespace ov_model::model {

class Model;

// `save_path` is where the document is about to be written (media references
// are made relative to it); none for a recovery copy or a comparison.
session::Session session_snapshot(const Model& m, const std::optional<std::filesystem::path>& save_path);
void open_session(Model& m, const std::filesystem::path& path, bool recovery);
void open_session_document(Model& m, const session::Session& document, const std::filesystem::path& path,
                           bool recovery);
// Checks everything first; false (with the problem text) when the document
// did not become the working session.
bool restore_session(Model& m, const session::Session& document, const std::optional<std::filesystem::path>& path);
void save_session(Model& m, const std::filesystem::path& path);
void new_session(Model& m);
void remember_session(Model& m, const std::filesystem::path& path);

// The service tick: fired triggers released, the writer's reports taken in,
// a recovery copy submitted when one is due.
void tick_s1(Model& m);
// Writes the recovery copy now. A written copy is no save: the work stays
// unsaved.
void flush_recovery(Model& m);
// Removes the current work's copy. `user_decided` removes the earlier run's
// waiting copy instead, when there is one.
void discard_recovery(Model& m, bool user_decided = false);
// The work is not kept: its copy goes and no copy is written from now on.
void discard_unsaved_work(Model& m);

}  // namespace ov_model::model
