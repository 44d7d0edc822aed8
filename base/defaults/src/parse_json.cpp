#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "ov_defaults/defaults_store.h"

namespace ov_defaults {
namespace {

using ov_canonical_json::Value;

// Deeper nesting than any preference needs is a damaged file.
constexpr std::size_t kMaxDepth = 64;

// Too large gives an infinity, too small a zero, each with its sign.
double out_of_range(std::string_view number) {
  const bool tiny = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
  const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  return number.starts_with('-') ? -magnitude : magnitude;
}

// Builds the value tree from nlohmann's parse events. Floats are parsed again
// from their text with from_chars, which ignores the locale.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return add(Value()); }
  bool boolean(bool b) override { return add(Value(b)); }
  bool number_integer(number_integer_t i) override { return add(Value(static_cast<std::int64_t>(i))); }
  bool number_unsigned(number_unsigned_t u) override { return add(Value(static_cast<std::uint64_t>(u))); }
  bool number_float(number_float_t, const string_t& text) override {
    double d = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (error == std::errc::result_out_of_range) d = out_of_range(text);
    else if (error != std::errc() || end != text.data() + text.size()) return fail("bad number " + text);
    return add(Value(d));
  }
  bool string(string_t& s) override { return add(Value(std::move(s))); }
  bool binary(binary_t&) override { return fail("binary value"); }
  bool start_object(std::size_t) override { return open(Value(ov_canonical_json::Object{})); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(ov_canonical_json::Array{})); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return fail(e.what());
  }

  Value root;
  std::string error;

 private:
  bool fail(std::string reason) {
    if (error.empty()) error = std::move(reason);
    return false;
  }
  Value* place(Value v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value& parent = *open_.back();
    if (parent.kind() == Value::Kind::array) {
      parent.as_array().push_back(std::move(v));
      return &parent.as_array().back();
    }
    // A repeated member replaces the earlier one.
    Value& slot = parent.as_object()[key_];
    slot = std::move(v);
    return &slot;
  }
  bool add(Value v) {
    place(std::move(v));
    return true;
  }
  bool open(Value v) {
    if (open_.size() >= kMaxDepth) return fail("nested too deeply");
    open_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  // The containers being filled, outermost first. Their addresses stay put:
  // only the innermost one grows.
  std::vector<Value*> open_;
  std::string key_;
};

}  // namespace

std::optional<Value> parse_json(std::string_view text, std::string& error) {
  TreeBuilder builder;
  const bool parsed = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
  if (!parsed) {
    error = builder.error.empty() ? "malformed JSON" : builder.error;
    return std::nullopt;
  }
  return std::move(builder.root);
}

}  // namespace ov_defaults
