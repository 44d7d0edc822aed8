#include "boundary.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvelune::capi {

std::string& lastError() noexcept {
  thread_local std::string text;
  return text;
}

ov_status fail(ov_status status, std::string_view message) noexcept {
  std::string& text = lastError();
  try {
    text.assign(message);
  } catch (...) {
    text.clear();
  }
  return status;
}

ov_status fail(ov_status status, const Error* error) noexcept {
  if (error == nullptr || error->message.empty()) return fail(status, "unknown native error");
  return fail(status, error->message);
}

ov_status failUnsupportedHook() noexcept {
  return fail(OV_STATUS_UNSUPPORTED, "QA test hooks are not available in this build");
}

ov_status internalError(std::string_view message) noexcept { return fail(OV_STATUS_INTERNAL, message); }

ov_string ownedString(std::string_view text) noexcept {
  auto* data = static_cast<char*>(std::malloc(text.size() + 1));
  if (data == nullptr) return failedString(OV_STATUS_INTERNAL, "out of memory");
  if (!text.empty()) std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  return ov_string{sizeof(ov_string), 0, data, text.size()};
}

ov_string failedString(ov_status status, std::string_view message) noexcept {
  fail(status, message);
  return kFailedString;
}

bool isUtf8(std::string_view bytes) noexcept {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = at(i);
    const std::size_t left = bytes.size() - i;
    if (lead < 0x80) {
      ++i;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (left < 2 || !continuation(at(i + 1))) return false;
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // No overlong forms and no surrogates.
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      if (left < 3 || at(i + 1) < low || at(i + 1) > high || !continuation(at(i + 2))) return false;
      i += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      // Nothing above U+10FFFF.
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || at(i + 1) < low || at(i + 1) > high || !continuation(at(i + 2)) ||
          !continuation(at(i + 3))) {
        return false;
      }
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::string> pathString(const char* bytes, std::uint64_t length) {
  if (bytes == nullptr || length == 0) return std::nullopt;
  const std::string_view text(bytes, static_cast<std::size_t>(length));
  if (text.find('\0') != std::string_view::npos || !isUtf8(text)) return std::nullopt;
  return std::string(text);
}

ov_status checkValues(const double* values, std::uint64_t count, std::string_view what) {
  if (values == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, std::string(what) + " is NULL");
  if (count != OV_PARAM_COUNT) {
    return fail(OV_STATUS_INVALID_ARGUMENT, std::string(what) + " count " + std::to_string(count) +
                                                " is not the parameter count " +
                                                std::to_string(OV_PARAM_COUNT));
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) {
      return fail(OV_STATUS_INVALID_ARGUMENT, std::string(what) + " has a non-finite value");
    }
  }
  return OV_STATUS_OK;
}

bool overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept {
  if (a == nullptr || b == nullptr || aBytes == 0 || bBytes == 0) return false;
  const auto start = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  // Ends saturate so that a length reaching past the address space still
  // counts as reaching its top.
  const auto end = [](std::uintptr_t first, std::size_t bytes) {
    return bytes > UINTPTR_MAX - first ? UINTPTR_MAX : first + bytes;
  };
  const std::uintptr_t a0 = start(a);
  const std::uintptr_t b0 = start(b);
  return a0 < end(b0, bBytes) && b0 < end(a0, aBytes);
}

ov_status completionStatus(const Error* error) noexcept {
  if (error == nullptr) return OV_STATUS_OK;
  if (error->code == kUserCancelledErrorCode) return OV_STATUS_CANCELLED;
  return OV_STATUS_UNAVAILABLE;
}

}  // namespace orvelune::capi
