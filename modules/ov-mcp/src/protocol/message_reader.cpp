#include "message_reader.h"

#include <algorithm>
#include <cmath>
#include <numeric>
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
    merge_repeated_keys(*open_.back());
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

  // A key given again keeps its first place and takes its last value.
  static void merge_repeated_keys(Json& object) {
    Members& list = members(object);
    if (list.size() < 2) return;
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return list[a].first < list[b].first; });
    std::vector<bool> dropped(list.size(), false);
    bool any = false;
    // A run of one key is in arrival order: its first stays, later values move into it.
    std::size_t run = 0;
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (list[order[i]].first != list[order[run]].first) {
        run = i;
        continue;
      }
      list[order[run]].second = std::move(list[order[i]].second);
      dropped[order[i]] = true;
      any = true;
    }
    if (!any) return;
    Json merged = Json::object();
    Members& kept = members(merged);
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!dropped[i]) kept.emplace_back(list[i].first, std::move(list[i].second));
    object = std::move(merged);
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
