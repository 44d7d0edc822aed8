// What the bundle tells a host: its effects, their capabilities and clips,
// and the instance's render-order wish.
#include <gtest/gtest.h>

#include "factories.h"
#include "linked_host.h"
#include "orvelune/testing/log_capture.h"

namespace orvelune::ofx {
namespace {

using testing::Instance;
using testing::LinkedHost;

// Keeps the order of the descriptor's clip list, so the comparisons below check order as well as
// names.
std::vector<std::string> clipNames(const testing::EffectData& data) {
  std::vector<std::string> names;
  for (const auto& clip : data.clips) names.push_back(clip->name);
  return names;
}

// Hosts address plug-ins by index, so the order must not change between calls. The pointers are
// compared too: a second call has to return the same factories, not new ones with equal
// identifiers.
TEST(OfxEffects, TheFullEffectIsListedFirstEveryTime) {
  const auto first = effectFactories();
  const auto second = effectFactories();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(first[1], second[1]);
  EXPECT_EQ(first[0]->identifier(), "studio.quillfen.orvelune.crt");
  EXPECT_EQ(first[1]->identifier(), "studio.quillfen.orvelune.halden");

  ASSERT_EQ(OfxGetNumberOfPlugins(), 2);
  for (int i = 0; i < 2; ++i) {
    const OfxPlugin* plugin = OfxGetPlugin(i);
    EXPECT_STREQ(plugin->pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(plugin->apiVersion, 1);
    EXPECT_EQ(plugin->pluginVersionMajor, 0u);
    EXPECT_EQ(plugin->pluginVersionMinor, 102u);
  }
  EXPECT_STREQ(OfxGetPlugin(0)->pluginIdentifier, "studio.quillfen.orvelune.crt");
  // 2 is the first index past the end and -1 lies below the range; both must give null.
  EXPECT_EQ(OfxGetPlugin(2), nullptr);
  EXPECT_EQ(OfxGetPlugin(-1), nullptr);
}

TEST(OfxEffects, LoadingLogsAndDescribingDeclaresCapabilities) {
  // The capture has to exist before the host, whose construction already loads both effects and
  // writes the two lines counted below.
  orvelune::testing::LogCapture log;
  LinkedHost host;
  EXPECT_EQ(log.count("1 ofx: plugin loaded (studio.quillfen.orvelune.crt)"), 1u);
  EXPECT_EQ(log.count("1 ofx: plugin loaded (studio.quillfen.orvelune.halden)"), 1u);

  const testing::EffectData& full = host.full().descriptor();
  const testing::EffectData& tovi = host.tovi().descriptor();
  EXPECT_EQ(full.getString(kOfxPropLabel), "ORVELUNE");
  EXPECT_EQ(full.getString(kOfxPropLongLabel), "ORVELUNE");
  EXPECT_EQ(tovi.getString(kOfxPropShortLabel), "ORVELUNE TOVI");
  EXPECT_EQ(full.getString(kOfxImageEffectPluginPropGrouping), "Quillfen");
  EXPECT_EQ(tovi.getString(kOfxImageEffectPluginPropGrouping), "Quillfen");
  EXPECT_EQ(full.strings(kOfxImageEffectPropSupportedContexts),
            (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
  EXPECT_EQ(tovi.strings(kOfxImageEffectPropSupportedContexts),
            std::vector<std::string>{kOfxImageEffectContextFilter});
  // Everything in this loop holds for both effects alike. Whole frames are demanded (no tiles),
  // and other frames of a clip may be fetched while rendering. Instance-safe means the host may
  // render separate instances at once, but must not enter one instance from two threads.
  for (const testing::EffectData* effect : {&full, &tovi}) {
    EXPECT_EQ(effect->strings(kOfxImageEffectPropSupportedPixelDepths),
              (std::vector<std::string>{kOfxBitDepthFloat, kOfxBitDepthShort, kOfxBitDepthByte}));
    EXPECT_EQ(effect->getString(kOfxImageEffectPluginRenderThreadSafety), kOfxImageEffectRenderInstanceSafe);
    // 2 states a preference for frames in order, not a demand. An instance can tighten it to 1, as
    // the feedback test below shows.
    EXPECT_EQ(effect->getInt(kOfxImageEffectInstancePropSequentialRender), 2);
    EXPECT_EQ(effect->getInt(kOfxImageEffectPropTemporalClipAccess), 1);
    EXPECT_EQ(effect->getInt(kOfxImageEffectPropSupportsTiles), 0);
    EXPECT_EQ(effect->getInt(kOfxImageEffectPluginPropSingleInstance), 0);
    EXPECT_EQ(effect->getString(kOfxImageEffectPropMetalRenderSupported), "false");
  }
  EXPECT_TRUE(full.getString(kOfxPropPluginDescription).starts_with("Physically based CRT emulation"));
}

// The general context adds the two optional inputs between Source and Output; the filter context
// has just those two. Asking for a context that an effect did not declare gives null, which is how
// the second effect's lack of a general context is checked.
TEST(OfxEffects, ClipsOfEachContext) {
  LinkedHost host;
  EXPECT_EQ(clipNames(*host.full().contextDescriptor(kOfxImageEffectContextFilter)),
            (std::vector<std::string>{"Source", "Output"}));
  const testing::EffectData& general = *host.full().contextDescriptor(kOfxImageEffectContextGeneral);
  EXPECT_EQ(clipNames(general), (std::vector<std::string>{"Source", "Fill", "Focus Mask", "Output"}));
  EXPECT_EQ(clipNames(*host.tovi().contextDescriptor(kOfxImageEffectContextFilter)),
            (std::vector<std::string>{"Source", "Output"}));
  EXPECT_EQ(host.tovi().contextDescriptor(kOfxImageEffectContextGeneral), nullptr);

  const testing::ClipData& mask = *general.clip("Focus Mask");
  EXPECT_EQ(mask.getString(kOfxImageEffectPropSupportedComponents), kOfxImageComponentAlpha);
  EXPECT_EQ(mask.getInt(kOfxImageClipPropIsMask), 1);
  EXPECT_EQ(mask.getInt(kOfxImageClipPropOptional), 1);
  EXPECT_EQ(mask.getString(kOfxPropLabel), "Focus Mask");
  EXPECT_EQ(general.clip("Fill")->getInt(kOfxImageClipPropOptional), 1);
  // Fill sets no label of its own, while the mask sets one although it equals its name.
  EXPECT_FALSE(general.clip("Fill")->has(kOfxPropLabel));
  // Fetching other frames needs this flag on the clip as well as the one on the effect.
  EXPECT_EQ(general.clip("Source")->getInt(kOfxImageEffectPropTemporalClipAccess), 1);
}

TEST(OfxEffects, AContinuousLoopAsksForFramesInOrder) {
  LinkedHost host;
  for (int mode : {0, 1}) {
    Instance instance(host.full(), *host.full().contextDescriptor(kOfxImageEffectContextFilter),
                      kOfxImageEffectContextFilter);
    // Set before create, because the wish is worked out while the instance is being created. Mode
    // 1 feeds on earlier frames and so demands order (1); mode 0 keeps the preference (2).
    instance.data().param("feedbackMode")->value = mode;
    ASSERT_EQ(instance.create(), kOfxStatOK);
    EXPECT_EQ(instance.data().getInt(kOfxImageEffectInstancePropSequentialRender), mode == 1 ? 1 : 2);
    EXPECT_EQ(instance.destroy(), kOfxStatOK);
  }
  // A host that does not know the property still gets an instance.
  host.unknownProperties.insert(kOfxImageEffectInstancePropSequentialRender);
  // The property stays unknown to this host from here on, so this part has to follow the loop,
  // which reads the property back. Failing to set it must not make create fail.
  Instance instance(host.tovi(), *host.tovi().contextDescriptor(kOfxImageEffectContextFilter),
                    kOfxImageEffectContextFilter);
  EXPECT_EQ(instance.create(), kOfxStatOK);
  EXPECT_EQ(instance.destroy(), kOfxStatOK);
}

}  // namespace
}  // namespace orvelune::ofx
