// The JSON-RPC layer without the network: envelopes, errors, version
// negotiation, the tool call's way to the UI thread and back, and the
// catalogue it lists.
#include "ov_mcp/protocol.h"

#include <gtest/gtest.h>

#include <functional>

#include "ov_mcp/catalogue.h"

namespace ov_mcp {
namespace {

// Answers one body; the UI side is whatever the test does with the queue.
class ProtocolTest : public ::testing::Test {
 protected:
  // Usable only where the callback runs before handle() returns, since the callback writes to
  // locals of this method. Tests of tool calls that wait for the UI therefore call handle()
  // themselves. An empty result means the protocol chose to send no answer, which is different
  // from the callback not having run; the latter fails the test.
  std::optional<std::string> answer(std::string_view body) {
    std::optional<std::string> result;
    bool answered = false;
    protocol.handle(body, resume, [&](std::optional<std::string> text) {
      result = std::move(text);
      answered = true;
    });
    EXPECT_TRUE(answered) << body;
    return result;
  }

  // Continuations run at once: the test is the server's thread.
  Protocol::Resume resume = [](std::function<void()> task) { task(); };
  // Must stay declared before protocol, whose initializer uses queue.first: members are built in
  // the order of declaration.
  std::pair<RequestSender, RequestReceiver> queue = request_queue();
  // The version given here comes back in serverInfo, where the initialize test looks for it.
  Protocol protocol{"0.0.0", queue.first};
};

TEST_F(ProtocolTest, MalformedMessagesGetTheirJsonRpcErrors) {
  // Builds the expected answer as text, so the comparison also covers the order of members and the
  // absence of spaces. The id is raw JSON: null, 1 or "a" with its quotes.
  auto error = [](const std::string& id, int code, const std::string& message) {
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
           message + R"("}})";
  };
  // A message that cannot be read as one object with distinct keys is answered with id null, even
  // when an id could be made out in it.
  const std::string parse_error = error("null", -32700, "Parse error");
  const std::string invalid = error("null", -32600, "Invalid Request");
  // 1e400 lies beyond the range of a double, so that body fails although its syntax is right. The
  // nested arrays one level past kMaxNesting are balanced, which leaves their depth as the fault;
  // the 200 open brackets are simply unfinished.
  const std::pair<std::string, std::string> cases[] = {
      // Not JSON at all.
      {"", parse_error},
      {"{", parse_error},
      {"{} x", parse_error},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","x":1e400})", parse_error},
      {std::string(200, '['), parse_error},
      {std::string(kMaxNesting + 1, '[') + std::string(kMaxNesting + 1, ']'), parse_error},
      // JSON, but not one request object.
      {"[]", parse_error},
      {"\"x\"", parse_error},
      {"3", parse_error},
      {"null", parse_error},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", parse_error},
      // A member given twice, at any depth.
      {R"({"jsonrpc":"2.0","id":1,"id":2,"method":"ping"})", parse_error},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":{"x":1,"x":1}}})", parse_error},
      // A request object that breaks the protocol's rules, answered with its id.
      {R"({"jsonrpc":"2.0","id":1})", error("1", -32600, "Invalid Request")},
      {R"({"jsonrpc":"2.0","id":"a","result":{}})", error("\"a\"", -32600, "Invalid Request")},
      {R"({"jsonrpc":"2.0","id":1,"method":7})", error("1", -32600, "Invalid Request")},
      {R"({"id":2,"method":"ping"})", error("2", -32600, "Invalid Request")},
      {R"({"jsonrpc":"1.0","id":3,"method":"ping"})", error("3", -32600, "Invalid Request")},
      {R"({"jsonrpc":2.0,"id":4,"method":"ping"})", error("4", -32600, "Invalid Request")},
      {R"({"jsonrpc":"2.0"})", invalid},
      {R"({"method":"notifications/initialized"})", invalid},
      // An id no answer may echo: answered without one.
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", invalid},
      {R"({"jsonrpc":"2.0","id":[1],"method":"tools/call","params":{"name":"get_status"}})", invalid},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", invalid},
      {R"({"jsonrpc":"1.0","id":{},"method":"ping"})", invalid},
      // Parameters that are neither by name nor by position.
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":"x"})", error("5", -32602, "Invalid params")},
      {R"({"jsonrpc":"2.0","id":6,"method":"ping","params":7})", error("6", -32602, "Invalid params")},
      {R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":false})", error("7", -32602, "Invalid params")},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(answer(body), expected) << body;
  // None of the bodies may reach the UI queue, not even the tools/call whose name is right but
  // whose id is an array.
  EXPECT_FALSE(queue.second.try_receive());
}

TEST_F(ProtocolTest, NotificationsGetNoAnswerAndRunNothing) {
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), std::nullopt);
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"get_status"}})"), std::nullopt);
  // The second message names an existing tool, yet without an id it is not queued: nobody could
  // receive its result.
  EXPECT_FALSE(queue.second.try_receive());
}

// Objects with very many members are read in time that grows with the body;
// a key repeated among them refuses the message, however far apart.
TEST_F(ProtocolTest, ArgumentsWithManyOrRepeatedKeys) {
  std::string many = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{)";
  // The comma goes before each member except the first, giving "k0":0,"k1":1 and so on.
  for (int i = 0; i < 100'000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  many += "}}";
  // ping pays no heed to its params, so the short answer shows that the large object was read and
  // accepted.
  EXPECT_EQ(answer(many), R"({"jsonrpc":"2.0","id":1,"result":{}})");

  std::string repeated = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{)";
  // Here each member ends with a comma, so that the second "a0" can follow directly. It stands
  // 100,000 members after the first, which a check of neighbouring keys would miss.
  for (int i = 0; i < 100'000; ++i) repeated += "\"a" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  repeated += R"("a0":"again"}}})";
  // The id is null although "id":1 came earlier in the text: a repeated key makes the whole
  // message unreadable.
  EXPECT_EQ(answer(repeated), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
  EXPECT_FALSE(queue.second.try_receive());
}

TEST_F(ProtocolTest, IdsAreEchoedAndMethodsAnswered) {
  // An id of null is still an id and gets an answer, unlike a missing one. "params":null counts as
  // no params, while 7 or false is refused in the test of malformed messages. An empty params
  // array is accepted as such but holds no tool name. Tool names are matched with their case, so
  // "Get_Status" is unknown.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", R"({"jsonrpc":"2.0","id":"a","result":{}})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})",
       R"({"jsonrpc":"2.0","id":1,"result":{"resources":[]}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"prompts/list"})", R"({"jsonrpc":"2.0","id":1,"result":{"prompts":[]}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/read"})",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found: resources/read"}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"completion/complete"})",
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: completion/complete"}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"Get_Status"}})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Unknown tool: Get_Status"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"arguments":{}}})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"Missing tool name"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":[]})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Missing tool name"}})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"ping","params":null})", R"({"jsonrpc":"2.0","id":6,"result":{}})"},
      {R"({"jsonrpc":"2.0","id":-1.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":-1.5,"result":{}})"},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(answer(body), expected) << body;
}

TEST_F(ProtocolTest, InitializeNegotiatesTheVersionAndNamesTheClient) {
  // The first text is raw JSON, so 20241105 is a number and null is a null. A known version is
  // echoed; an unknown one, or a value that is not a string, falls back to 2025-06-18.
  const std::pair<std::string, std::string> versions[] = {
      {R"("2024-11-05")", "2024-11-05"}, {R"("2025-03-26")", "2025-03-26"}, {R"("2025-06-18")", "2025-06-18"},
      {R"("2025-11-25")", "2025-06-18"}, {"20241105", "2025-06-18"},        {"null", "2025-06-18"},
  };
  for (const auto& [asked, negotiated] : versions) {
    const auto text =
        answer(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)" + asked + "}}");
    ASSERT_TRUE(text);
    EXPECT_EQ(Json::parse(*text)["result"]["protocolVersion"], negotiated) << asked;
  }
  const auto text =
      answer(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"probe"}}})");
  ASSERT_TRUE(text);
  const Json result = Json::parse(*text)["result"];
  EXPECT_EQ(result["capabilities"].dump(), R"({"tools":{"listChanged":false}})");
  EXPECT_EQ(result["serverInfo"].dump(), R"({"name":"orvelune","title":"Orvelune","version":"0.0.0"})");
  std::vector<std::string> members;
  for (const auto& [key, value] : result.items()) members.push_back(key);
  // This order is not alphabetical, so the check also shows that Json keeps members as they stand
  // in the text. The sorting check on the tool list depends on that: a type that sorted its keys
  // would make it pass whatever was sent.
  EXPECT_EQ(members, (std::vector<std::string>{"protocolVersion", "capabilities", "serverInfo", "instructions"}));
  const std::string instructions = result["instructions"];
  EXPECT_TRUE(instructions.ends_with("undoable (history).\n"));
  EXPECT_FALSE(instructions.ends_with("\n\n"));
  // Seven newlines, the last at the very end and not doubled, make seven lines.
  EXPECT_EQ(std::count(instructions.begin(), instructions.end(), '\n'), 7);

  std::vector<std::optional<std::string>> names;
  while (auto request = queue.second.try_receive()) names.push_back(std::get<ClientRequest>(*request).name);
  // Six versions in the table plus the "probe" request above make seven.
  ASSERT_EQ(names.size(), 7u);  // one notice per initialize
  EXPECT_EQ(names.back(), "probe");
  // The requests come out in the order sent. The first initialize carried no clientInfo, and its
  // notice is queued all the same, with an empty name.
  EXPECT_EQ(names.front(), std::nullopt);
}

TEST_F(ProtocolTest, AToolCallWaitsForItsReply) {
  std::optional<std::string> result;
  // handle() is called directly because answer() insists on the callback having run by the time it
  // returns, and here it must not have.
  protocol.handle(
      R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"playback","arguments":[1]}})", resume,
      [&](std::optional<std::string> text) { result = std::move(text); });
  EXPECT_FALSE(result);  // nothing until the UI side replies
  auto request = queue.second.try_receive();
  ASSERT_TRUE(request);
  // A reference into the request taken above, which therefore has to live until the reply is sent.
  auto& call = std::get<ToolRequest>(*request);
  EXPECT_EQ(call.tool, Tool::playback);
  EXPECT_EQ(call.arguments, Json::object());  // an array of arguments counts as none
  Outcome outcome;
  outcome.content = {TextContent{"a"}, ImageContent{"AAEC", "image/png"}};
  outcome.is_error = true;
  // resume runs its task at once, so the callback has filled result by the time send() returns.
  call.reply.send(outcome);
  // A failed tool is still a JSON-RPC result, with isError set inside it; the error member is kept
  // for faults of the protocol. The content parts stay in the order given.
  EXPECT_EQ(result, R"({"jsonrpc":"2.0","id":"c","result":{"content":[{"type":"text","text":"a"},)"
                    R"({"type":"image","data":"AAEC","mimeType":"image/png"}],"isError":true}})");
}

TEST_F(ProtocolTest, ADroppedReplyOrAGoneUiIsNotReady) {
  const std::string not_ready =
      R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"Orvelune isn't ready yet."}],"isError":true}})";
  std::optional<std::string> result;
  protocol.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status"}})", resume,
                  [&](std::optional<std::string> text) { result = std::move(text); });
  {
    // The inner block is what ends the request's life. Releasing the reply unsent has to trigger
    // the answer, or the client would wait without end.
    auto taken = queue.second.try_receive();  // taken, then released unanswered
    ASSERT_TRUE(taken);
  }
  EXPECT_EQ(result, not_ready);

  queue.second = RequestReceiver();  // the UI side stops taking requests
  // With the receiver gone there is nothing to wait for and the callback runs within the call, so
  // answer() can be used again.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status"}})"), not_ready);
}

TEST_F(ProtocolTest, AnswersMendBrokenUtf8) {
  std::optional<std::string> result;
  protocol.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status"}})", resume,
                  [&](std::optional<std::string> text) { result = std::move(text); });
  // "\xe9" is e-acute in Latin-1, but in UTF-8 it opens a longer sequence that does not follow
  // here.
  std::get<ToolRequest>(*queue.second.try_receive()).reply.send(Outcome::text("caf\xe9"));
  ASSERT_TRUE(result);
  // EF BF BD is U+FFFD, the replacement character, put in place of the broken byte. The letters
  // before it stay.
  EXPECT_NE(result->find("caf\xef\xbf\xbd"), std::string::npos);
}

// Every object's members in ascending byte order, at any depth.
bool sorted_everywhere(const Json& value, std::string& where) {
  if (value.is_object()) {
    std::string previous;
    // A flag is needed because an empty previous key could also be a real one; without it an
    // object starting with the key "" would be reported as unsorted.
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      // The comparison is strict, so a repeated key fails too. With "type" followed by
      // "properties", where becomes "type before properties".
      if (!first && !(previous < key)) {
        where = previous + " before " + key;
        return false;
      }
      first = false;
      previous = key;
      if (!sorted_everywhere(member, where)) return false;
    }
  } else if (value.is_array()) {
    // The elements may come in whatever order they like; the objects inside them are what gets
    // checked.
    for (const Json& element : value)
      if (!sorted_everywhere(element, where)) return false;
  }
  return true;
}

TEST_F(ProtocolTest, ToolsListsTheCatalogueInItsOrder) {
  const auto first = answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  ASSERT_TRUE(first);
  // Asking twice must give the same text byte for byte, so a client can compare or cache the list.
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"), first);
  const Json listed = Json::parse(*first)["result"]["tools"];
  ASSERT_EQ(listed.size(), kToolCount);
  for (std::size_t i = 0; i < kToolCount; ++i) {
    const Json& tool = listed[i];
    // The position in the list equals the value of the Tool enum. The schema lookup in the next
    // test indexes by that value, so a tool added to one has to go to the same place in the other.
    EXPECT_EQ(tool["name"], tool_name(static_cast<Tool>(i)));
    // Looking up the listed name has to lead back to the same enum value, otherwise a call would
    // run a different tool from the one described.
    EXPECT_EQ(find_tool(tool["name"].get<std::string>()), static_cast<Tool>(i));
    EXPECT_EQ(tool["inputSchema"]["type"], "object");
  }
  EXPECT_EQ(listed.front()["name"], "get_status");
  EXPECT_EQ(listed.back()["name"], "export");
  std::string where;
  EXPECT_TRUE(sorted_everywhere(listed, where)) << where;
}

TEST(Catalogue, SchemasHoldWhatAgentsRelyOn) {
  const Json& catalogue = tools();
  auto schema = [&](Tool tool) { return catalogue[static_cast<std::size_t>(tool)]["inputSchema"]; };
  for (Tool tool : {Tool::get_status, Tool::list_live_sources, Tool::stop_live_source, Tool::get_render_queue}) {
    // Tools without arguments still publish a full object schema with empty properties, not a
    // missing or null one.
    EXPECT_EQ(schema(tool).dump(), R"({"properties":{},"type":"object"})") << tool_name(tool);
  }
  EXPECT_EQ(schema(Tool::perform)["properties"]["pad"].dump(), R"({"type":["integer","string"]})");
  const Json jobs = schema(Tool::enqueue_renders)["properties"]["jobs"];
  EXPECT_EQ(jobs["items"]["required"].dump(), R"(["source","destination"])");
  EXPECT_EQ(jobs["minItems"], 1);
  EXPECT_EQ(jobs["maxItems"], 64);
  // The keys of amounts are open, with no fixed list of names; the schema restricts just their
  // values, to numbers.
  EXPECT_EQ(schema(Tool::set_macros)["properties"]["amounts"].dump(),
            R"({"additionalProperties":{"type":"number"},"type":"object"})");
  EXPECT_EQ(schema(Tool::render_preview)["properties"]["width"].dump(),
            R"({"maximum":1920,"minimum":128,"type":"integer"})");
  // A bare count, so it has to be raised or lowered together with the modulator's properties.
  EXPECT_EQ(schema(Tool::set_modulator)["properties"].size(), 26u);
  EXPECT_EQ(schema(Tool::perform)["required"].dump(), R"(["action"])");
}

TEST(Catalogue, StageNotesFollowTheSignal) {
  const Json& notes = stage_notes();
  ASSERT_EQ(notes.size(), 33u);
  EXPECT_EQ(notes.begin().key(), "General");
  // end() lies past the last note, so it is stepped back once to reach it.
  EXPECT_EQ((--notes.end()).key(), "Keyer");
  EXPECT_EQ(stage_note("Glass"), "The faceplate: glow, curvature, room light.");
  // Names are matched with their case, and an unknown one gives an empty text instead of an error.
  EXPECT_EQ(stage_note("glass"), "");
}

}  // namespace
}  // namespace ov_mcp
