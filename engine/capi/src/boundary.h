// What every exported function shares: statuses with a per-thread message,
// returned text, argument checks, and the frame that keeps exceptions inside
// the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "orvelune/error.h"
#include "orvelune/ov_capi.h"

namespace orvelune::capi {

// The calling thread's last failure message.
std::string& lastError() noexcept;

// Records `message` as the thread's last error and returns `status`. When the
// text cannot be stored the last error is left empty.
ov_status fail(ov_status status, std::string_view message) noexcept;
// The error's description, or "unknown native error" when it has none.
ov_status fail(ov_status status, const Error* error) noexcept;
ov_status failUnsupportedHook() noexcept;
ov_status internalError(std::string_view message) noexcept;

// A caller-owned copy of `text`; the failure record when memory runs out.
ov_string ownedString(std::string_view text) noexcept;
ov_string failedString(ov_status status, std::string_view message) noexcept;
inline constexpr ov_string kFailedString{sizeof(ov_string), 0, nullptr, 0};

bool isUtf8(std::string_view bytes) noexcept;

// A path argument: nonempty UTF-8 without NUL bytes, else none.
std::optional<std::string> pathString(const char* bytes, std::uint64_t length);
// What a refused path argument is told.
inline constexpr const char* kInvalidPathText = "path must be nonempty UTF-8 without NUL";

// A look value array: present, kParamCount long, every value finite. `what`
// names the array in the message.
ov_status checkValues(const double* values, std::uint64_t count, std::string_view what);

// Whether two byte ranges share any byte. Compared as addresses, so ranges of
// unrelated objects can be tested.
bool overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept;

// The status a completion reports for a finished task's error (none: success).
ov_status completionStatus(const Error* error) noexcept;

// Runs the body of an exported function; whatever it throws becomes status 9.
template <class Body>
ov_status guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return internalError("out of memory");
  } catch (const std::exception& e) {
    return internalError(e.what());
  } catch (...) {
    return internalError("unknown exception");
  }
}

// The same for functions that return text: the failure record on a throw.
template <class Body>
ov_string guardedString(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    internalError("out of memory");
  } catch (const std::exception& e) {
    internalError(e.what());
  } catch (...) {
    internalError("unknown exception");
  }
  return kFailedString;
}

}  // namespace orvelune::capi
