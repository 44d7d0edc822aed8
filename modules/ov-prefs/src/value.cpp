/*
 * Builds preference errors; the wrong-type text is composed on request from the key's stored name
 * and type.
 */
#include "ov_prefs/value.h"

namespace ov_prefs {

PrefError PrefError::wrong_type(Key key) {
  PrefError error;
  error.wrong_type_ = true;
  error.key_ = key;
  return error;
}

PrefError PrefError::message(std::string text) {
  PrefError error;
  error.message_ = std::move(text);
  return error;
}

std::string PrefError::text() const {
  if (!wrong_type_) return message_;
  // Qualified, because plain text would name this member function.
  return std::string(name(key_)) + " is not a " + std::string(ov_prefs::text(expected()));
}

}  // namespace ov_prefs
