#include "message_reader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ov_mcp/protocol.h"

namespace ov_mcp {
namespace {

// The value is built from the reader's events directly: inserting through
// the ordered object would look for each new key among all earlier ones.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(number_integer_t value) { return place(value); }
  bool number_unsigned(number_unsigned_t value) { return place(value); }
  bool number_float(number_float_t value, const string_t&) { return std::isfinite(value) && place(value); }
  bool string(string_t& value) { return place(std::move(value)); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& name) {
    members(*open_.back()).emplace_back(std::move(name), nullptr);
    return true;
  }
  bool end_object() {
    if (has_repeated_keys(*open_.back())) return false;
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(root_); }

 private:
  using Members = Json::object_t::Container;

  static Members& members(Json& object) { return object.get_ref<Json::object_t&>(); }

  // Where the next value goes: the root, the end of the open array, or the
  // open object's newest key.
  Json* slot() {
    if (open_.empty()) return &root_;
    Json& container = *open_.back();
    if (container.is_array()) return &container.get_ref<Json::array_t&>().emplace_back();
    return &members(container).back().second;
  }

  bool place(Json value) {
    *slot() = std::move(value);
    return true;
  }

  bool open(Json container) {
    if (open_.size() >= kMaxNesting) return false;
    Json* at = slot();
    *at = std::move(container);
    open_.push_back(at);
    return true;
  }

  // A key given twice is refused: which of its values counts would be a
  // guess.
  static bool has_repeated_keys(Json& object) {
    const Members& list = members(object);
    if (list.size() < 2) return false;
    std::vector<const std::string*> keys;
    keys.reserve(list.size());
    for (const auto& member : list) keys.push_back(&member.first);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    return std::adjacent_find(keys.begin(), keys.end(),
                              [](const std::string* a, const std::string* b) { return *a == *b; }) != keys.end();
  }

  Json root_;
  std::vector<Json*> open_;
};

}  // namespace

std::optional<Json> read_message(std::string_view body) {
  Builder builder;
  if (!Json::sax_parse(body.begin(), body.end(), &builder)) return std::nullopt;
  return builder.take();
}

}  // namespace ov_mcp
