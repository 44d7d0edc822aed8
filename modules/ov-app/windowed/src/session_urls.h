// Documents handed to the application, until the session commands take
// them: a session file opens when nothing would be lost by it; other URLs
// are left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ov_app/desktop/opened_urls.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_app {

// The session file a URL or path names: a file:// URL (percent-decoded) or
// an absolute path whose name ends in ".orvelune" in any case.
std::optional<std::filesystem::path> session_file(const std::string& url);

void open_session_urls(ov_views::model_host::ModelHost& host, const desktop::UrlBatch& urls);

}  // namespace ov_app
