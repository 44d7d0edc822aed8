// What the camera publishes, and how its objects answer the system.
#include "camera_fixture.h"
#include "identity.h"

namespace orvelune::camera {
namespace {

using testing::CameraTest;

TEST_F(CameraTest, PublishesItsIdentity) {
  // Asking for exactly the available properties also checks that the manufacturer is among them.
  const ProviderProperties providerAnswer = provider->providerProperties(provider->availableProperties());
  EXPECT_EQ(providerAnswer.manufacturer, "Quillfen");

  const Device& published = *device->device();
  EXPECT_EQ(published.localizedName(), "Orvelune");
  EXPECT_EQ(published.deviceID(), "8E3D0B52-6C41-4F7A-9B2E-5A17C0D4F3A9");
  EXPECT_EQ(published.legacyDeviceID(), published.deviceID());
  const DeviceProperties deviceAnswer = device->deviceProperties(device->availableProperties());
  EXPECT_EQ(deviceAnswer.transportType, 0x76697274u);
  EXPECT_EQ(deviceAnswer.model, "Orvelune Virtual Camera");
  EXPECT_EQ(queueLabel, "studio.quillfen.orvelune.camera.frames");
  ASSERT_EQ(provider->provider().devices().size(), 1u);
  // Compares pointers: the provider must list the very device that the device source holds, not an
  // equal copy.
  EXPECT_EQ(provider->provider().devices()[0], device->device());

  struct Expected {
    const char* name;
    const char* identifier;
    StreamDirection direction;
  };
  // The order counts, as the loop below compares by index: the output stream comes first and the
  // input stream second.
  const Expected expected[] = {{"Orvelune", kOutputStreamIdentifier, StreamDirection::source},
                               {"Orvelune Input", kInputStreamIdentifier, StreamDirection::sink}};
  ASSERT_EQ(published.streams().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Stream& stream = *published.streams()[i];
    EXPECT_EQ(stream.localizedName(), expected[i].name);
    EXPECT_EQ(stream.streamID(), expected[i].identifier);
    // The length of a UUID in text, 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(stream.streamID().size(), 36u);
    EXPECT_EQ(stream.direction(), expected[i].direction);
    EXPECT_EQ(stream.clockType(), ClockType::hostTime);
    const std::vector<StreamFormat> formats = stream.source().formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].formatDescription->mediaSubType, kPixelFormatBGRA);
    EXPECT_EQ(formats[0].formatDescription->width, 1920);
    EXPECT_EQ(formats[0].formatDescription->height, 1080);
    // The shortest and longest durations are both 1/30 second, which fixes the rate at 30 frames
    // per second.
    EXPECT_EQ(formats[0].minFrameDuration, (MediaTime{1, 30}));
    EXPECT_EQ(formats[0].maxFrameDuration, (MediaTime{1, 30}));
    EXPECT_TRUE(formats[0].validFrameDurations.empty());
  }
  // One side is made a std::string so that the characters are compared and not two addresses.
  EXPECT_NE(std::string(kOutputStreamIdentifier), kInputStreamIdentifier);
}

TEST_F(CameraTest, StreamsAnswerWhatIsAskedAndIgnoreSettings) {
  // Mixes provider, device and stream properties, so the answers below also show that a stream
  // leaves out what is not its own.
  const PropertySet everything = {Property::providerManufacturer,
                                  Property::deviceTransportType,
                                  Property::deviceModel,
                                  Property::streamActiveFormatIndex,
                                  Property::streamFrameDuration,
                                  Property::streamSinkBufferQueueSize,
                                  Property::streamSinkBuffersRequiredForStartup,
                                  Property::streamSinkBufferUnderrunCount,
                                  Property::streamSinkEndOfData};
  EXPECT_EQ(device->source()->availableProperties(),
            (PropertySet{Property::streamActiveFormatIndex, Property::streamFrameDuration}));
  // The two that the output stream has, and the four whose names begin with streamSink.
  EXPECT_EQ(device->sink()->availableProperties().size(), 6u);

  // Settings are taken and change nothing.
  StreamProperties change;
  // The values differ from the ones expected below, 8 and 4 against 1 and 3 against 0, so a
  // setting that was stored would show.
  change.sinkBufferQueueSize = 8;
  change.sinkBuffersRequiredForStartup = 4;
  change.activeFormatIndex = 3;
  EXPECT_FALSE(device->sink()->setStreamProperties(change));
  EXPECT_FALSE(device->source()->setStreamProperties(change));
  EXPECT_FALSE(device->setDeviceProperties({0, "Other"}));
  EXPECT_FALSE(provider->setProviderProperties({"Other"}));

  const StreamProperties sink = device->sink()->streamProperties(everything);
  EXPECT_EQ(sink.activeFormatIndex, 0);
  EXPECT_EQ(sink.frameDuration, (MediaTime{1, 30}));
  EXPECT_EQ(sink.sinkBufferQueueSize, 1u);
  EXPECT_EQ(sink.sinkBuffersRequiredForStartup, 1u);
  EXPECT_FALSE(sink.sinkBufferUnderrunCount) << "listed, never given";
  EXPECT_FALSE(sink.sinkEndOfData);

  // Asked for the same set as the sink, so the missing queue size comes from the stream and not
  // from the question.
  const StreamProperties source = device->source()->streamProperties(everything);
  EXPECT_EQ(source.activeFormatIndex, 0);
  EXPECT_EQ(source.frameDuration, (MediaTime{1, 30}));
  EXPECT_FALSE(source.sinkBufferQueueSize) << "not a property of the output stream";

  // Only what is asked for is answered.
  const StreamProperties onlyDuration = device->sink()->streamProperties({Property::streamFrameDuration});
  EXPECT_FALSE(onlyDuration.activeFormatIndex);
  EXPECT_TRUE(onlyDuration.frameDuration);
  // A property of another object is passed over, and the model stays unset because it was not
  // asked for.
  EXPECT_FALSE(device->deviceProperties({Property::streamFrameDuration}).model);
  EXPECT_FALSE(provider->providerProperties({}).manufacturer);
  EXPECT_FALSE(provider->connectClient(producer));
  EXPECT_TRUE(device->source()->authorizedToStartStream(producer));
}

TEST_F(CameraTest, TheInputStreamStartsOnlyForAnAuthorisedClient) {
  // The fixture has authorised nobody yet, so this start has no client to use.
  const std::optional<Error> refused = device->sink()->startStream();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->domain, "studio.quillfen.orvelune.camera");
  EXPECT_EQ(refused->code, 1);
  // Work handed to the queue does not show until the queue runs. Without this step the check below
  // could pass although a request was waiting.
  queue->runReady();
  EXPECT_TRUE(input->requests.empty()) << "nothing else changes";

  connectProducer();
  ASSERT_EQ(input->requests.size(), 1u);
  // Compares pointers, so the request must carry the same client object that was authorised.
  EXPECT_EQ(input->requests[0].client, producer);

  // A stop keeps the client: the next start without a new authorisation uses it.
  EXPECT_FALSE(device->sink()->stopStream());
  // Lets the stop take effect before the next start, so the two are seen as separate steps.
  queue->runReady();
  EXPECT_EQ(device->sink()->client(), producer);
  EXPECT_FALSE(device->sink()->startStream());
  queue->runReady();
  // One more than before, so the second start made a single new request.
  ASSERT_EQ(input->requests.size(), 2u);
  EXPECT_EQ(input->requests[1].client, producer);

  // The last authorisation wins.
  const ClientRef other = std::make_shared<Client>(Client{77, 1000, 2});
  // Authorised while the stream is running: the client is replaced at once, without a stop or a
  // new start.
  EXPECT_TRUE(device->sink()->authorizedToStartStream(other));
  EXPECT_EQ(device->sink()->client(), other);
}

TEST_F(CameraTest, AStreamThatCannotBeOpenedEndsTheStart) {
  // Set before the provider is created below, as that is when the failure has to be met.
  output->failure = Error{"", 16, "another camera process serves the output stream"};
  // SetUp() has already made a camera on these transports. The fixture holds the provider and the
  // device separately, so both are let go before a second camera is made.
  provider.reset();
  device.reset();
  // Filled in by hand because make() asserts that creation succeeds, while this test needs it to
  // fail.
  CameraEnvironment environment;
  environment.clock = clock;
  environment.makeQueue = [this](const std::string&) { return queue; };
  environment.transports = {output, input};
  environment.drawCard = [] { return nullptr; };
  const Made<ProviderSource> made = ProviderSource::create(std::move(environment));
  EXPECT_EQ(made.value, nullptr);
  // The text names the failed step and then repeats the transport's own message. The error's
  // number, 16, does not appear in it.
  EXPECT_EQ(made.failure, "Orvelune camera: couldn't add the streams: another camera process serves the output stream");
}

}  // namespace
}  // namespace orvelune::camera
