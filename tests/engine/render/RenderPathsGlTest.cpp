#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/render/GlSceneSupport.h"
#include "engine/textures/Texture.h"
#include "platform/media/BitmapData.h"
#include "support/AllocationCounter.h"
#include "support/TestFilters.h"

namespace {

using glscene::at;
using glscene::GlScene;
using platform::BitmapData;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::QuadBatch;
using vovuvuzo::Sprite;
using vovuvuzo::Texture;

// A 4 x 4 picture of opaque and half-transparent colours (straight ARGB), so that a lost colour,
// alpha or texture coordinate shows.
std::shared_ptr<Texture> patternTexture() {
    auto bitmap = std::make_shared<BitmapData>(4, 4, true, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t alpha = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
            bitmap->setPixel32(x, y, alpha << 24 | static_cast<std::uint32_t>(60 * x) << 16 |
                                         static_cast<std::uint32_t>(60 * y) << 8 | 0xC0u);
        }
    }
    return Texture::fromBitmapData(bitmap, false);
}

int differingPixels(const BitmapData& actual, const BitmapData& expected) {
    int differing = 0;
    for (int y = 0; y < GlScene::SIZE; ++y) {
        for (int x = 0; x < GlScene::SIZE; ++x) {
            if (at(actual, x, y) != at(expected, x, y)) ++differing;
        }
    }
    return differing;
}

std::shared_ptr<Image> placedImage(const std::shared_ptr<Texture>& texture, double x, double y) {
    auto image = std::make_shared<Image>(texture);
    image->setScaleX(3.0);
    image->setScaleY(3.0);
    image->setX(x);
    image->setY(y);
    return image;
}

// A batchable batch of four images of the texture, drawn through the render support's pool.
std::shared_ptr<QuadBatch> batchOfImages(const std::shared_ptr<Texture>& texture) {
    auto batch = std::make_shared<QuadBatch>();
    for (int i = 0; i < 4; ++i) batch->addImage(*placedImage(texture, 6.0 + 11.0 * i, 30.0 + 5.0 * i));
    batch->setBatchable(true);
    return batch;
}

void addImages(Sprite& root, const std::shared_ptr<Texture>& texture, int count) {
    for (int i = 0; i < count; ++i) root.addChild(placedImage(texture, 2.0 * (i % 30), 1.5 * i));
}

// Scenes in which a batch's own alpha or vertex colours decide what is drawn: the batch joins the
// pool's first batch or one that images filled before it.
struct BatchScene {
    const char* name;
    std::function<void(Sprite&, const std::shared_ptr<Texture>&)> build;
};

const std::vector<BatchScene>& batchScenes() {
    static const std::vector<BatchScene> scenes = {
        {"a faded batch first, then images",
         [](Sprite& root, const std::shared_ptr<Texture>& texture) {
             auto batch = batchOfImages(texture);
             batch->setAlpha(0.5);
             root.addChild(batch);
             addImages(root, texture, 30);
         }},
        {"images, then a faded batch",
         [](Sprite& root, const std::shared_ptr<Texture>& texture) {
             addImages(root, texture, 30);
             auto batch = batchOfImages(texture);
             batch->setAlpha(0.5);
             root.addChild(batch);
         }},
        {"a batch with coloured vertices first",
         [](Sprite& root, const std::shared_ptr<Texture>& texture) {
             auto batch = batchOfImages(texture);
             batch->setQuadColor(1, 0x40FF80);
             batch->setVertexAlpha(2, 3, 0.25);
             root.addChild(batch);
             addImages(root, texture, 30);
         }},
        {"images, then a batch with coloured vertices",
         [](Sprite& root, const std::shared_ptr<Texture>& texture) {
             addImages(root, texture, 30);
             auto batch = batchOfImages(texture);
             batch->setVertexColor(0, 1, 0xFF2000);
             batch->setQuadAlpha(3, 0.5);
             root.addChild(batch);
         }},
    };
    return scenes;
}

// The scene's frame on the profile, before and after a lost context.
std::vector<BitmapData> framesOn(const std::string& profile, const BatchScene& scene) {
    GlScene gl(profile);
    scene.build(gl.root(), patternTexture());
    std::vector<BitmapData> frames;
    gl.drawFrame();
    frames.push_back(gl.readBack());
    gl.engine.loseContext();
    gl.drawFrame();
    frames.push_back(gl.readBack());
    return frames;
}

class RenderPathsGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }
};

// The baseline profiles draw untinted batches with programs that read no colours; a batch whose
// alpha or vertex colours matter must never be drawn by them.
TEST_F(RenderPathsGlTest, ABatchsAlphaAndColoursAreDrawnAlikeOnEveryProfile) {
    for (const BatchScene& scene : batchScenes()) {
        SCOPED_TRACE(scene.name);
        const std::vector<BitmapData> standard = framesOn("standard", scene);
        for (const char* profile : {"baseline", "baselineConstrained"}) {
            SCOPED_TRACE(profile);
            const std::vector<BitmapData> baseline = framesOn(profile, scene);
            EXPECT_EQ(differingPixels(baseline[0], standard[0]), 0) << "pixels differ from the standard profile's";
            EXPECT_EQ(differingPixels(baseline[1], standard[1]), 0) << "and after a lost context";
        }
    }
}

// An image the container cannot hand straight to the batch: its class draws it in a way of its
// own, or a blend mode, mask or filter of its own changes how it is drawn.
class HalvingImage : public Image {
public:
    using Image::Image;
    void render(vovuvuzo::RenderSupport& support, double parentAlpha) override {
        Image::render(support, parentAlpha * 0.5);
    }
};

struct GuardCase {
    const char* name;
    std::function<std::shared_ptr<Image>(const std::shared_ptr<Texture>&)> make;
    int x, y;
    std::uint32_t expected;
};

TEST_F(RenderPathsGlTest, ImagesWithAClassBlendModeMaskOrFilterOfTheirOwnAreDrawnTheirWay) {
    const std::vector<GuardCase> cases = {
        {"a class of its own",
         [](const std::shared_ptr<Texture>& red) { return std::make_shared<HalvingImage>(red); }, 8, 8, 0xFF808000},
        {"a blend mode of its own",
         [](const std::shared_ptr<Texture>& red) {
             auto image = std::make_shared<Image>(red);
             image->setBlendMode("add");
             return image;
         },
         8, 8, 0xFFFFFF00},
        {"a mask of its own",
         [](const std::shared_ptr<Texture>& red) {
             auto image = std::make_shared<Image>(red);
             image->setMask(std::make_shared<Quad>(8, 16));
             return image;
         },
         12, 8, 0xFF00FF00},
        {"a filter of its own",
         [](const std::shared_ptr<Texture>& red) {
             auto image = std::make_shared<Image>(red);
             image->setFilter(std::make_shared<filtertest::ProgramFilter>(std::vector<std::string>{filtertest::INVERT}));
             return image;
         },
         8, 8, 0xFF00FFFF},
    };
    for (const GuardCase& test : cases) {
        SCOPED_TRACE(test.name);
        GlScene scene;
        scene.root().addChild(std::make_shared<Quad>(GlScene::SIZE, GlScene::SIZE, 0x00FF00));
        scene.root().addChild(test.make(Texture::fromColor(16, 16, 0xFFFF0000, false, 1)));
        scene.drawFrame();
        EXPECT_TRUE(glscene::near(at(scene.readBack(), test.x, test.y), test.expected));
    }
}

// The container hands images of exactly the class Image straight to the batch; a class derived
// from it that changes nothing takes the general way, through its own render.
class GeneralPathImage : public Image {
public:
    using Image::Image;
};

enum class Look { Plain, Faded, Tinted, Turning };

// Forty images of the look, straight on the root before and after a moved, half-transparent sprite
// that holds every other one, after a few frames in which the turning ones turned.
BitmapData lastFrameOfLook(Look look, bool generalPath) {
    GlScene scene;
    const std::shared_ptr<Texture> texture = patternTexture();
    auto group = std::make_shared<Sprite>();
    group->setX(3.5);
    group->setY(-2.25);
    group->setAlpha(0.75);
    std::vector<std::shared_ptr<Image>> images;
    for (int i = 0; i < 40; ++i) {
        if (i == 20) scene.root().addChild(group);
        auto image = generalPath ? std::make_shared<GeneralPathImage>(texture) : std::make_shared<Image>(texture);
        image->setX(1.25 * i + 0.5);
        image->setY(37.0 - 0.75 * i);
        image->setScaleX(4.0);
        image->setScaleY(3.0);
        image->setPivotX(2.0);
        image->setPivotY(2.0);
        if (look == Look::Faded) image->setAlpha(0.9);
        if (look == Look::Tinted) image->setColor(0xFFCC99);
        (i % 2 ? static_cast<vovuvuzo::DisplayObjectContainer&>(*group) : scene.root()).addChild(image);
        images.push_back(image);
    }
    for (int frame = 0; frame < 3; ++frame) {
        if (look == Look::Turning) {
            for (std::size_t i = 0; i < images.size(); ++i) {
                images[i]->setRotation(images[i]->rotation() + 0.01 * static_cast<double>(i + 1));
            }
        }
        scene.drawFrame();
    }
    return scene.readBack();
}

TEST_F(RenderPathsGlTest, EveryLookDrawsWhatTheGeneralPathDraws) {
    for (const auto& [look, name] : std::vector<std::pair<Look, const char*>>{
             {Look::Plain, "plain"}, {Look::Faded, "faded"}, {Look::Tinted, "tinted"}, {Look::Turning, "turning"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(differingPixels(lastFrameOfLook(look, false), lastFrameOfLook(look, true)), 0);
    }
}

// An image turned or skewed by NaN has no place on the stage and draws nothing (its matrix is NaN
// throughout, never the matrix of an image neither turned nor skewed); an image placed as usual
// beside it, in the same batch, draws as without it. (Matrices that hold a NaN: RenderSupportBatching.)
TEST_F(RenderPathsGlTest, AnImagePlacedWithANaNDrawsNothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<const char*, std::function<void(Image&)>>> placements = {
        {"a NaN rotation", [](Image& image) { image.setRotation(nan); }},
        {"a NaN horizontal skew", [](Image& image) { image.setSkewX(nan); }},
        {"a NaN vertical skew", [](Image& image) { image.setSkewY(nan); }},
    };
    const auto frameWith = [](const std::function<void(Image&)>& place) {
        GlScene scene;
        const std::shared_ptr<Texture> texture = patternTexture();
        if (place) {
            auto placed = placedImage(texture, 30.0, 30.0);
            place(*placed);
            scene.root().addChild(placed);
        }
        scene.root().addChild(placedImage(texture, 4.0, 4.0));
        scene.drawFrame();
        return scene.readBack();
    };
    const BitmapData usualImageAlone = frameWith({});
    for (const auto& [name, place] : placements) {
        EXPECT_EQ(differingPixels(frameWith(place), usualImageAlone), 0) << name;
    }
}

// Images of one colour, and on top of them one of another colour, in a group of the alpha; besides
// them, off the stage, an image whose vertices differ in colour, first or last. A pooled batch whose
// first image is of one colour keeps them in its compact form, their colour in the program's alpha
// constant, until the image of another colour widens it to the full form; one that starts with the
// image of mixed colours holds the full form from the start. Both draw the same pixels.
BitmapData frameOfOneColour(const std::string& profile, Look look, double groupAlpha, bool widened) {
    GlScene scene(profile);
    const std::shared_ptr<Texture> texture = patternTexture();
    auto group = std::make_shared<Sprite>();
    group->setAlpha(groupAlpha);
    scene.root().addChild(group);
    auto mixed = placedImage(texture, -100.0, 0.0);
    mixed->setVertexColor(1, 0x808080);
    if (!widened) group->addChild(mixed);
    for (int i = 0; i < 40; ++i) {
        auto image = placedImage(texture, 1.25 * i, 40.0 - 0.75 * i);
        if (look == Look::Faded) image->setAlpha(0.9);
        if (look == Look::Tinted) image->setColor(0xFFCC99);
        group->addChild(image);
    }
    auto other = placedImage(texture, 20.0, 12.0);
    other->setColor(0x3366FF);
    group->addChild(other);
    if (widened) group->addChild(mixed);
    scene.drawFrame();
    return scene.readBack();
}

TEST_F(RenderPathsGlTest, ImagesOfOneColourDrawAsTheFullFormDrawsThem) {
    for (const char* profile : {"standard", "baselineConstrained"}) {
        for (const double groupAlpha : {1.0, 0.75}) {
            for (const auto& [look, name] : std::vector<std::pair<Look, const char*>>{
                     {Look::Plain, "plain"}, {Look::Faded, "faded"}, {Look::Tinted, "tinted"}}) {
                SCOPED_TRACE(std::string(profile) + ", " + name + ", group alpha " + std::to_string(groupAlpha));
                EXPECT_EQ(differingPixels(frameOfOneColour(profile, look, groupAlpha, true),
                                          frameOfOneColour(profile, look, groupAlpha, false)),
                          0);
            }
        }
    }
}

// A frame whose pooled batch is widened from the compact form (tinted images of one colour, then one
// of another), as every frame of this scene is, allocates nothing once the pool has its batches and
// buffers.
TEST_F(RenderPathsGlTest, AFrameThatWidensABatchAllocatesNothing) {
    GlScene scene;
    const std::shared_ptr<Texture> texture = patternTexture();
    for (int i = 0; i < 80; ++i) {
        auto image = placedImage(texture, 0.75 * i, 40.0 - 0.5 * i);
        image->setColor(i == 40 ? 0x3366FF : 0xFFCC99);
        scene.root().addChild(image);
    }
    for (int frame = 0; frame < 3; ++frame) scene.drawFrame();
    const std::size_t before = testsupport::allocationCount();
    scene.drawFrame();
    EXPECT_EQ(testsupport::allocationCount() - before, 0u);
}

}  // namespace
