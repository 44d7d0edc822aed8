/*
 * Turns one JSON-RPC request body into one answer. The envelope is checked first, then the method
 * name picks the result, and answers leave through the done callback as compact JSON text. Most
 * methods are answered before handle returns; a known tool call is instead put on the request
 * queue with a reply that answers later. Protocol faults become JSON-RPC errors, while a tool's
 * own failure travels inside a normal result.
 */
#include "ov_mcp/protocol.h"

#include <array>

#include "message_reader.h"
#include "ov_mcp/catalogue.h"

namespace ov_mcp {
namespace {

constexpr std::string_view kNotReady = "Orvelune isn't ready yet.";
// Offered when the client names no version or one that is not listed below.
constexpr std::string_view kDefaultVersion = "2025-06-18";
constexpr std::array<std::string_view, 3> kKnownVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};

constexpr std::string_view kInstructions =
    "Orvelune emulates CRT televisions, VHS tape and circuit-bent video gear on the user's picture, live in a "
    "desktop app. The user sees changes on their monitor as you make them, and can undo them. Platform-specific "
    "features may be unavailable; respect errors returned by tools rather than claiming they succeeded.\n"
    "\n"
    "How it works: a look is a full set of settings. Settings are grouped into stages in signal order: the footage "
    "itself, the source and colorizer, a video synth and keyer, a VHS deck, the cable (RGB to composite), "
    "circuit-bent processors, feedback, then the TV itself (signal, sync, geometry, beam, mask, glass), a camera "
    "filming the screen, and phosphor colour.\n"
    "\n"
    "To get a look: start from the closest built-in (list_looks with a query, get_look to see exactly which "
    "settings make it), apply_look, then adjust with set_settings. list_settings with no arguments maps every "
    "stage; with a group or query it explains each control, its range and what it needs to be active. Some "
    "controls do nothing until another is turned on (they report active: false and what they need). set_settings "
    "accepts numbers, booleans and option names.\n"
    "\n"
    "See your work with render_preview (a PNG of the current frame; include_original to compare). Modulators "
    "(set_modulator) move any number setting over time with a wave, or with the music: wave Audio follows the "
    "loudness, bass, mids, highs, the beat or one frequency (set_audio_source picks the soundtrack or a live "
    "input). Source B (set_source_b) is a second picture for the keyer. Changes are live and undoable (history).\n";

// A named object, so that handle can bind one reference either to the message's id or to this null
// without copying.
const Json kNoId = nullptr;

// The id goes back with the type it came in: the number 7 returns as 7, the string "7" as "7".
// Clients match answers to requests by it.
Json success(const Json& id, Json result) {
  Json answer = Json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = id;
  answer["result"] = std::move(result);
  return answer;
}

// A listed version is echoed and anything else gets the default: "2024-11-05" returns
// "2024-11-05", while "1.0" returns "2025-06-18". A mismatch is no error here; the client decides
// whether to go on.
Json initialize_result(const Json& params, const std::string& version) {
  std::string_view negotiated = kDefaultVersion;
  // A protocolVersion that is not a string counts as absent.
  if (const auto asked = params.find("protocolVersion"); asked != params.end() && asked->is_string()) {
    const auto& text = asked->get_ref<const std::string&>();
    for (std::string_view known : kKnownVersions)
      if (text == known) negotiated = known;
  }
  Json result = Json::object();
  result["protocolVersion"] = negotiated;
  result["capabilities"] = Json::object();
  result["capabilities"]["tools"] = Json::object();
  // Tells the client not to expect notifications about a changed tool list.
  result["capabilities"]["tools"]["listChanged"] = false;
  result["serverInfo"] = Json::object();
  result["serverInfo"]["name"] = "orvelune";
  result["serverInfo"]["title"] = "Orvelune";
  result["serverInfo"]["version"] = version;
  result["instructions"] = kInstructions;
  return result;
}

// The name is optional: a missing or wrongly typed clientInfo gives none, and initialize still
// succeeds.
std::optional<std::string> client_name(const Json& params) {
  const auto info = params.find("clientInfo");
  if (info == params.end() || !info->is_object()) return std::nullopt;
  const auto name = info->find("name");
  if (name == info->end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

Json single_member(const char* key, Json value) {
  Json object = Json::object();
  object[key] = std::move(value);
  return object;
}

}  // namespace

std::string_view instructions() { return kInstructions; }

// Carries "error" in place of "result"; an answer holds one or the other. Callers pass a null id
// when the request's own id could not be read or may not be echoed.
Json failure(const Json& id, std::int32_t code, std::string_view message) {
  Json answer = Json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = id;
  answer["error"] = Json::object();
  answer["error"]["code"] = code;
  answer["error"]["message"] = message;
  return answer;
}

// Keeps the order of the content items. A failed tool still ends up under "result", with isError
// set, so the client can show its text like any other output.
Json outcome_json(const Outcome& outcome) {
  Json content = Json::array();
  for (const Content& item : outcome.content) {
    Json entry = Json::object();
    if (const auto* text = std::get_if<TextContent>(&item)) {
      entry["type"] = "text";
      entry["text"] = text->text;
    } else {
      // Relies on Content having just these two alternatives: with a third, std::get would throw
      // here.
      const auto& image = std::get<ImageContent>(item);
      entry["type"] = "image";
      entry["data"] = image.data;
      entry["mimeType"] = image.mime_type;
    }
    content.push_back(std::move(entry));
  }
  Json result = Json::object();
  result["content"] = std::move(content);
  result["isError"] = outcome.is_error;
  return result;
}

std::string wire_text(const Json& answer) {
  // Texts that reach an answer from files or the host may hold broken UTF-8;
  // they are mended, not refused.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The body is needed only until this returns, since the parsed value owns its strings. Each early
// exit calls done and returns at once, so that no request is answered twice.
void Protocol::handle(std::string_view body, const Resume& resume, Done done) const {
  const std::optional<Json> read = read_message(body);
  // One request object; a batch or any other value is no message here.
  if (!read || !read->is_object()) {
    // Valid JSON that is not an object, such as [] or 5, gets this same code.
    done(wire_text(failure(nullptr, -32700, "Parse error")));
    return;
  }
  const Json& message = *read;
  // The id is settled before the other checks, so that their errors can carry it. This iterator,
  // and the id reference taken from it, point into the local message and end with this call.
  const auto id_member = message.find("id");
  // An id that no answer may carry is answered as if there were none.
  if (id_member != message.end() && !id_member->is_string() && !id_member->is_number() && !id_member->is_null()) {
    done(wire_text(failure(nullptr, -32600, "Invalid Request")));
    return;
  }
  const Json& id = id_member != message.end() ? *id_member : kNoId;
  const auto version_member = message.find("jsonrpc");
  const auto method_member = message.find("method");
  // This comes before the notification test, so a message with neither id nor method is answered
  // with an error rather than passed over in silence. The version must be the string "2.0"; the
  // number 2.0 fails.
  if (version_member == message.end() || *version_member != "2.0" || method_member == message.end() ||
      !method_member->is_string()) {
    done(wire_text(failure(id, -32600, "Invalid Request")));
    return;
  }
  // Only a missing id makes a notification; "id": null is a request and gets an answer with a null
  // id. The server turns the empty answer into status 202.
  if (id_member == message.end()) {
    done(std::nullopt);  // a notification: never executed
    return;
  }
  const std::string& method = method_member->get_ref<const std::string&>();
  const auto params_member = message.find("params");
  // "params": null is treated as no parameters.
  const bool has_params = params_member != message.end() && !params_member->is_null();
  // Parameters are by name or by position; a bare value is neither.
  if (has_params && !params_member->is_structured()) {
    done(wire_text(failure(id, -32602, "Invalid params")));
    return;
  }
  // Positional parameters pass the check above but are read as an empty object, so tools/call with
  // [1] ends in "Missing tool name".
  const Json params = has_params && params_member->is_object() ? *params_member : Json::object();

  // The result of the send is ignored: the handshake succeeds even when nobody receives the
  // client's name.
  if (method == "initialize") {
    (void)requests_.send(ClientRequest{client_name(params)});
    done(wire_text(success(id, initialize_result(params, version_))));
  } else if (method == "ping") {
    done(wire_text(success(id, Json::object())));
  } else if (method == "tools/list") {
    done(wire_text(success(id, single_member("tools", tools()))));
  } else if (method == "resources/list") {
    done(wire_text(success(id, single_member("resources", Json::array()))));
  } else if (method == "prompts/list") {
    done(wire_text(success(id, single_member("prompts", Json::array()))));
  } else if (method == "tools/call") {
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
      done(wire_text(failure(id, -32602, "Missing tool name")));
      return;
    }
    const std::string& tool_name = name->get_ref<const std::string&>();
    const std::optional<Tool> tool = find_tool(tool_name);
    if (!tool) {
      // An unknown tool is a protocol error and never reaches the queue.
      done(wire_text(failure(id, -32602, "Unknown tool: " + tool_name)));
      return;
    }
    const auto arguments = params.find("arguments");
    // Missing arguments, or arguments that are not an object, become {}. Their contents are not
    // checked here.
    Json args = arguments != params.end() && arguments->is_object() ? *arguments : Json::object();
    // The reply answers on the server's thread, whoever sends or drops it.
    Reply reply([resume, done = std::move(done), id](std::optional<Outcome> outcome) mutable {
      // The answer is built inside the resumed task, not on the thread that replies. With the
      // server's resume, a task that comes after the runtime is gone is dropped, and done is not
      // called.
      resume([done = std::move(done), id = std::move(id), outcome = std::move(outcome)]() mutable {
        // No outcome means the request was never answered; the client sees a result with isError
        // set, not a JSON-RPC error.
        const Outcome result = outcome ? std::move(*outcome) : Outcome::error(std::string(kNotReady));
        done(wire_text(success(id, outcome_json(result))));
      });
    });
    // A refused send drops the reply, which answers "not ready".
    (void)requests_.send(ToolRequest{*tool, std::move(args), std::move(reply)});
  } else {
    done(wire_text(failure(id, -32601, "Method not found: " + method)));
  }
}

}  // namespace ov_mcp
