// The entry points as a host meets them: the description, global setup in
// After Effects and Premiere, the parameter list of params setup, and the
// exception boundary with its once-per-text messages.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <new>
#include <stdexcept>

#include "ae_host.h"
#include "failure.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/testing/log_capture.h"

namespace orvelune::ae {
namespace {

using testing::Host;

// Holds copies of what one registration call handed over, so the checks don't depend on how long
// the callback's pointers stay valid.
struct Description {
  std::string name, match, category, entry, support;
  A_long kind = 0, major = 0, minor = 0, reserved = 0;
  int calls = 0;
};

// Plays the host's registration callback. The data pointer is the first argument of
// PluginDataEntryFunction2 passed through, here the test's Description. The odd result 7 shows
// that the entry point hands back the callback's result and not one of its own.
PF_Err describeInto(void* data, const A_u_char* name, const A_u_char* match, const A_u_char* category,
                    const A_u_char* entry, A_long kind, A_long major, A_long minor, A_long reserved,
                    const A_u_char* support) {
  auto& d = *static_cast<Description*>(data);
  const auto text = [](const A_u_char* s) { return std::string(reinterpret_cast<const char*>(s)); };
  // The right side is built in full before the assignment, so d.calls + 1 still reads the old
  // count while every other field is replaced.
  d = {text(name), text(match), text(category), text(entry), text(support), kind, major, minor, reserved, d.calls + 1};
  return 7;
}

TEST(AeSetup, TheDescriptionGoesToTheRegistrationCallbackOnce) {
  Description d;
  EXPECT_EQ(PluginDataEntryFunction2(&d, describeInto, nullptr, "After Effects", "25.0"), 7);
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(d.name, "ORVELUNE TOVI");
  EXPECT_EQ(d.match, "Quillfen Orvelune Halden");
  EXPECT_EQ(d.category, "Quillfen");
  EXPECT_EQ(d.entry, "EffectMain");
  EXPECT_EQ(d.kind, 0x65464B54);
  EXPECT_EQ(d.major, 13);
  EXPECT_EQ(d.minor, 29);
  EXPECT_EQ(d.reserved, 8);
  EXPECT_FALSE(d.support.empty());
}

TEST(AeSetup, GlobalSetupPerHost) {
  orvelune::testing::LogCapture log;
  {
    Host host;
    ASSERT_EQ(host.command(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.out.my_version, 0x90601u);
    EXPECT_EQ(host.out.out_flags, 0x6000002);
    EXPECT_EQ(host.out.out_flags2, 0xA221408);
    EXPECT_TRUE(host.pixelFormats.empty());
  }
  {
    Host host;
    // The application identifier must be in place before the command, because global setup tells
    // the hosts apart by it. The two formats put in beforehand show that setup empties the host's
    // list before adding its own: two go in and only one other comes out.
    host.in.appl_id = PF_FOUR_CHARS('P', 'r', 'M', 'r');
    host.pixelFormats = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128};
    ASSERT_EQ(host.command(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.out.out_flags, 0x6000002);
    // One bit separates the hosts: 0xA221408 − 0x8221408 = 0x2000000, set in After Effects and
    // absent in Premiere.
    EXPECT_EQ(host.out.out_flags2, 0x8221408);
    EXPECT_EQ(host.pixelFormats, std::vector<PF_PixelFormat>{0x61724742});
    // Without the pixel format suite the rest still happens.
    host.missingSuites.insert(kPFPixelFormatSuite);
    host.pixelFormats.clear();
    // Clears the flags of the first run, which would otherwise let the next checks pass on old
    // values.
    host.out = {};
    ASSERT_EQ(host.command(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.out.out_flags2, 0x8221408);
    EXPECT_TRUE(host.pixelFormats.empty());
  }
  EXPECT_EQ(log.count("1 ae: loaded in After Effects"), 1u);
  // Two, because global setup ran twice in the Premiere block, the second time without the suite.
  EXPECT_EQ(log.count("1 ae: loaded in Premiere Pro"), 2u);
}

TEST(AeSetup, ParamsSetupAddsTheInputAndEverySlot) {
  Host host;
  ASSERT_EQ(host.setUp(), PF_Err_NONE);
  // Index 0 is the input, so slot i of the table is parameter i + 1, and 137 slots give 138
  // parameters.
  ASSERT_EQ(host.params.size(), 138u);
  EXPECT_EQ(host.out.num_params, 138);
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(host.param(static_cast<int>(i) + 1).name, slots[i].label) << i;
    EXPECT_EQ(host.param(static_cast<int>(i) + 1).uu.id, static_cast<A_long>(slots[i].id)) << i;
  }
  // Samples of the parameter list by host index. The flags follow the slot table: the open topic
  // at 4 has none, the closed one at 18 has 0x20.
  struct Row {
    int index;
    PF_ParamType type;
    PF_ParamFlags flags;
    PF_ParamUIFlags ui;
  } rows[] = {
      {1, PF_Param_POPUP, 0x42, 0},           {2, PF_Param_FLOAT_SLIDER, 0x40, 0},  {4, PF_Param_GROUP_START, 0, 0},
      {5, PF_Param_FLOAT_SLIDER, 0x40, 0},    {11, PF_Param_GROUP_END, 0, 0},       {13, PF_Param_POPUP, 0x42, 0},
      {18, PF_Param_GROUP_START, 0x20, 0},    {19, PF_Param_CHECKBOX, 0x42, 0},     {20, PF_Param_POPUP, 0x40, 0},
      {30, PF_Param_FLOAT_SLIDER, 0x40, 0},   {64, PF_Param_CHECKBOX, 0x40, 0},     {75, PF_Param_POPUP, 0x42, 0},
      {88, PF_Param_CHECKBOX, 0, 0},          {90, PF_Param_BUTTON, 0x42, 0},       {92, PF_Param_CHECKBOX, 0x2, 0x200},
      {93, PF_Param_FLOAT_SLIDER, 0x2, 0x200}, {135, PF_Param_POPUP, 0x2, 0x200},   {136, PF_Param_ARBITRARY_DATA, 0x2, 0x208},
  };
  for (const Row& row : rows) {
    const PF_ParamDef& p = host.param(row.index);
    EXPECT_EQ(p.param_type, row.type) << row.index;
    EXPECT_EQ(p.flags, row.flags) << row.index;
    EXPECT_EQ(p.ui_flags, row.ui) << row.index;
  }
  const PF_ParamDef& look = host.param(1);
  // The popup has one item more than the menu's entries: the closing one for a saved look that is
  // not on this computer.
  EXPECT_EQ(look.u.pd.num_choices, static_cast<A_short>(haldenLookMenu().size() + 1));
  // Menu positions count from 0 and popup values from 1. The start look sits at position 1, behind
  // the user look, which makes value 2.
  EXPECT_EQ(look.u.pd.value, haldenLookMenuIndex(haldenStart()) + 1);
  EXPECT_EQ(look.u.pd.value, 2);  // after the one user look
  EXPECT_EQ(host.param(2).u.fs_d.slider_max, 99.0f);
  EXPECT_EQ(host.param(2).u.fs_d.precision, 0);
  EXPECT_EQ(host.param(3).u.fs_d.valid_max, 1.5f);
  // Sliders show knobs in percent. The six knobs begin at index 5, so index 6 is knob 1, and its
  // default is 100 times that knob's home in the first built-in look.
  EXPECT_DOUBLE_EQ(host.param(6).u.fs_d.value, 100.0 * haldenHome(haldenLookParameters(0), 0)[1]);
  // Index 14 is the first bend knob. Without a bend its home is 0.5, hence 50.
  EXPECT_DOUBLE_EQ(host.param(14).u.fs_d.value, 50.0);
  EXPECT_EQ(host.param(13).u.pd.num_choices, 5);
  // Popup value 1 is bend 0, Off.
  EXPECT_EQ(host.param(13).u.pd.value, 1);
  EXPECT_STREQ(host.param(90).u.button_d.namesptr, "Reset Knobs");
  EXPECT_STREQ(host.param(91).u.button_d.namesptr, "Save Look...");
  EXPECT_EQ(host.param(75).u.pd.num_choices, 2);
  EXPECT_STREQ(host.param(75).u.pd.namesptr, "Camera|Edge Flow");
  EXPECT_EQ(host.param(135).u.pd.num_choices, 123);
  EXPECT_EQ(host.param(30).u.fs_d.precision, 3);
  EXPECT_EQ(host.param(136).u.arb_d.id, 3);
  // The default of an empty text is not an empty handle: it holds the four tag bytes with nothing
  // after them.
  EXPECT_EQ(host.bytes(host.param(136).u.arb_d.dephault), "OVL1");
  EXPECT_EQ(host.text(137), "");
}

TEST(AeSetup, ParamsSetupStopsWhereTheHostRefuses) {
  {
    Host host;
    // Index 136 is the first parameter whose default needs a handle. Indexes 0 to 135 are
    // therefore already added when setup gives up, and num_params stays 0 because it is set only
    // once the whole list stands.
    host.missingSuites.insert(kPFHandleSuite);
    EXPECT_EQ(host.command(PF_Cmd_PARAMS_SETUP), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.params.size(), 136u);  // up to Earlier Look
    EXPECT_EQ(host.out.num_params, 0);
  }
  {
    Host host;
    host.addParamError = 13;
    host.addParamErrorAt = 5;
    // The host's own error code comes back unchanged, and the parameters added before the refusal
    // stay in its list.
    EXPECT_EQ(host.command(PF_Cmd_PARAMS_SETUP), 13);
    EXPECT_EQ(host.params.size(), 5u);
    EXPECT_EQ(host.out.num_params, 0);
  }
  {
    // A handle the host cannot make leaves the text's default empty.
    Host host;
    // Unlike a missing suite, a failed allocation doesn't stop setup.
    host.failNewHandle = true;
    EXPECT_EQ(host.command(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.param(136).u.arb_d.dephault, nullptr);
  }
}

TEST(AeSetup, FailuresAreShownOncePerText) {
  orvelune::testing::LogCapture log;
  Host host;
  // The cases run in order and depend on it: the second repeats the text of the first and must
  // stay silent. Running out of memory is reported by result code alone, whether it arrives as
  // bad_alloc or as a runtime_error whose text says so. A thrown value that is no std::exception
  // gets a general text.
  struct Case {
    std::function<void()> raise;
    PF_Err result;
    const char* message;  // empty: nothing shown
  } cases[] = {
      {[] { throw std::runtime_error("the tube cracked"); }, PF_Err_NONE,
       "Orvelune couldn't render this frame: the tube cracked"},
      {[] { throw std::runtime_error("the tube cracked"); }, PF_Err_NONE, ""},
      {[] { throw std::runtime_error("staging: out of memory"); }, PF_Err_OUT_OF_MEMORY, ""},
      {[] { throw std::bad_alloc(); }, PF_Err_OUT_OF_MEMORY, ""},
      {[] { throw 3; }, PF_Err_NONE, "Orvelune couldn't render this frame: an unexpected error"},
  };
  for (const Case& c : cases) {
    // Message and flags are wiped and the list is cut back to the input, so each case sees only
    // what its own exception causes.
    host.out = {};
    host.params.resize(1);
    // The hook throws while params setup is adding a parameter, so the exception has to cross the
    // boundary around the whole command.
    host.duringAddParam = c.raise;
    EXPECT_EQ(host.command(PF_Cmd_PARAMS_SETUP), c.result) << c.message;
    EXPECT_EQ(host.out.return_msg, std::string(c.message));
    EXPECT_EQ((host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0, *c.message != '\0');
  }
  // The log is not limited to once per text: both throws are counted here though only the first
  // was shown.
  EXPECT_EQ(log.count("3 ae: render failed: the tube cracked"), 2u);
  EXPECT_EQ(log.count("3 ae: render failed: staging: out of memory"), 1u);

  // A long text is cut so that the whole message fits.
  PF_OutData out{};
  const std::string longText(400, 'z');
  EXPECT_EQ(reportFailure(&out, longText), PF_Err_NONE);
  // The prefix takes 37 characters, which leaves 218 of the 400 z's; the terminating zero comes on
  // top of the 255.
  EXPECT_EQ(std::string(out.return_msg).size(), 255u);
  EXPECT_TRUE(std::string(out.return_msg).starts_with("Orvelune couldn't render this frame: zzz"));
  // Without out data nothing is shown, and the text is not used up.
  EXPECT_EQ(reportFailure(nullptr, "quiet failure"), PF_Err_NONE);
  EXPECT_EQ(reportFailure(&out, "quiet failure"), PF_Err_NONE);
  // The buffer still held the long message, so this also shows that a new one replaces it to its
  // end.
  EXPECT_STREQ(out.return_msg, "Orvelune couldn't render this frame: quiet failure");
}

TEST(AeSetup, UnknownCommandsAndOtherGpuFrameworksDoNothing) {
  Host host;
  // An arbitrary mark, so that any write to the flags by the device setup would show.
  host.out.out_flags2 = 0x1234;
  PF_GPUDeviceSetupInput input{PF_GPU_Framework_CUDA, 0};
  PF_GPUDeviceSetupOutput output{};
  PF_GPUDeviceSetupExtra extra{&input, &output};
  EXPECT_EQ(host.command(PF_Cmd_GPU_DEVICE_SETUP, &extra), PF_Err_NONE);
  EXPECT_EQ(host.out.out_flags2, 0x1234);
  for (PF_Cmd cmd : {2, 3, 9, 33, 40}) EXPECT_EQ(host.command(cmd), PF_Err_NONE) << cmd;
  EXPECT_EQ(host.command(PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  ASSERT_EQ(host.command(PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_NE(std::string(host.out.return_msg).find("1.2.0"), std::string::npos);
  // In After Effects the non-smart render command renders nothing.
  EXPECT_EQ(host.command(PF_Cmd_RENDER), PF_Err_NONE);
}

TEST(AeSetup, ThePluginExportsOnlyItsEntryPoints) {
  // RTLD_NOW resolves every function symbol at load, so a missing one fails here and not in a
  // later call. Looking names up through this handle tests the built plug-in rather than the entry
  // points linked into the test.
  void* plugin = ::dlopen(ORVELUNE_AE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  auto* entry = reinterpret_cast<PluginDataEntryFunction2Type>(::dlsym(plugin, "PluginDataEntryFunction2"));
  auto* main = reinterpret_cast<EffectMainType>(::dlsym(plugin, "EffectMain"));
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(main, nullptr);
  // The mangled name of the C++ function orvelune::ae::effectMain. It spells out the parameter
  // types, so it must be kept in step with the signature for a null result to mean that the
  // function is hidden.
  EXPECT_EQ(::dlsym(plugin, "_ZN8orvelune2ae10effectMainEiP9PF_InDataP10PF_OutDataPP11PF_ParamDefP11PF_LayerDefPv"),
            nullptr);
  Description d;
  EXPECT_EQ(entry(&d, describeInto, nullptr, "After Effects", "25.0"), 7);
  EXPECT_EQ(d.match, "Quillfen Orvelune Halden");
  PF_OutData out{};
  // The about command has to work without in data, parameters or a layer.
  EXPECT_EQ(main(PF_Cmd_ABOUT, nullptr, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_TRUE(std::string(out.return_msg).starts_with("ORVELUNE TOVI"));
  ::dlclose(plugin);
}

}  // namespace
}  // namespace orvelune::ae
