// The door on files written by the tests: which reader opens each, where the asset it gives draws each vertex
// (worked out by hand from the file's own transforms, units and up axis), which textures it finds and decodes
// and which it refuses, and how it refuses files that are no model.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "AssetBounds.h"
#include "ColladaText.h"
#include "Colladaasset.h"
#include "HugePages.h"
#include "ModelDoor.h"
#include "PngImages.h"
#include "TestImages.h"
#include "WorkerFixture.h"

namespace {

namespace fs = std::filesystem;

class DoorTest : public WorkerTest {
protected:
    TOpenedModel Open(const std::string& file, bool thumbnail = false) {
        TDoorOptions options;
        options.Thumbnail = thumbnail;
        return OpenModel(Document, file, options);
    }

    TXmlDocument Document;
};

const TDoorTexture* TextureOf(const TOpenedModel& model, const TNode& node) {
    const std::string* key = model.Asset->TextureFileOf(node);
    for (const TDoorTexture& texture : model.Textures)
        if (key && texture.Key == *key) return &texture;
    return nullptr;
}

void ExpectBounds(const TColladaAsset& asset, const std::array<double, 3>& low, const std::array<double, 3>& high) {
    const TBounds bounds = DrawnBounds(asset);
    ASSERT_FALSE(bounds.Empty);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(bounds.Low[a], low[a], 1e-5) << "axis " << a;
        EXPECT_NEAR(bounds.High[a], high[a], 1e-5) << "axis " << a;
    }
}

std::string Png(int width, int height, std::array<unsigned char, 3> rgb) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    return PngBytes(width, height, 3, pixels);
}

// One triangle, (0,0,0) (1,0,0) (0,1,0), in a y-up glTF whose root scales centimetres to metres and whose
// child node moves it 300 cm up, textured by `image`.
std::string Gltf(const std::string& image) {
    return R"({"asset":{"version":"2.0"},
 "buffers":[{"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",
   "byteLength":36}],
 "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],
 "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],
 "images":[{"uri":")" +
           image + R"("}], "textures":[{"source":0}],
 "materials":[{"name":"skin","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
 "meshes":[{"name":"tri","primitives":[{"attributes":{"POSITION":0},"material":0}]}],
 "nodes":[{"name":"root","scale":[0.01,0.01,0.01],"children":[1]},{"name":"up","translation":[0,300,0],"mesh":0}],
 "scenes":[{"nodes":[0]}],"scene":0})";
}

TEST_F(DoorTest, AGltfComesThroughTheModelLibraryInMetresZUpWithItsTextureFoundByItsFileName) {
    Write("model/skin.png", Png(1, 1, {10, 200, 30}));
    const TOpenedModel model = Open(Write("model/tri.gltf", Gltf("C:/Users/art/skin.png")));
    EXPECT_EQ(model.Reader, EReader::Import);
    ASSERT_EQ(model.Asset->VisualScenes->Items.Count(), 1);
    // (x, y, z) in cm, y up, becomes (x, -z, y) / 100 in metres, z up: the triangle lies in z = 3 .. 3.01.
    ExpectBounds(*model.Asset, {0, 0, 3}, {0.01, 0, 3.01});
    const TDoorTexture* texture = TextureOf(model, *model.Asset->VisualScenes->Items[0]);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Pixels.Rgba, (std::vector<unsigned char>{10, 200, 30, 255}));
}

TEST_F(DoorTest, APictureOfTheSameNameWhereTheUserIsDoesNotStandInForTheModelsOwn) {
    Write("model/skin.png", Png(1, 1, {0, 0, 255}));
    Write("elsewhere/skin.png", Png(1, 1, {255, 0, 0}));
    const fs::path before = fs::current_path();
    fs::current_path(Dir / "elsewhere");
    const TOpenedModel model = Open(Write("model/tri.gltf", Gltf("skin.png")));
    fs::current_path(before);
    const TDoorTexture* texture = TextureOf(model, *model.Asset->VisualScenes->Items[0]);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Pixels.Rgba, (std::vector<unsigned char>{0, 0, 255, 255}));
}

TEST_F(DoorTest, ATextureThatIsNoImageOrHasAControlByteInItsNameIsNeverRead) {
    Write("secret/id_key", "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n");
    fs::create_symlink(Dir / "secret/id_key", Dir / "model/wood.jpg");
    for (const std::string image : {"wood.jpg", "../secret/id_key%00.jpg"}) {
        SCOPED_TRACE(image);
        const TOpenedModel model = Open(Write("model/tri.gltf", Gltf(image)));
        ASSERT_EQ(model.Asset->VisualScenes->Items.Count(), 1);
        // The surface keeps its colour under the plain white image; no pixel of the key reaches the engine.
        const TDoorTexture* texture = TextureOf(model, *model.Asset->VisualScenes->Items[0]);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Key, PlainTextureKey);
        for (const TDoorTexture& each : model.Textures) EXPECT_EQ(each.Key, PlainTextureKey);
        EXPECT_FALSE(model.Warnings.empty());
    }
}

// A document as exporters write it: ids that are not names, <vertices>, a <polylist> of a quad, nested nodes,
// centimetres and z up.
const char* const ExporterDocument = R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter="0.01"/><up_axis>Z_UP</up_axis></asset>
<library_geometries><geometry id="quad-mesh"><mesh>
<source id="quad-pos"><float_array id="quad-pos-array" count="12">0 0 0 100 0 0 100 100 0 0 100 0</float_array>
<technique_common><accessor source="#quad-pos-array" count="4" stride="3"><param name="X" type="float"/>
<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="quad-vtx"><input semantic="POSITION" source="#quad-pos"/></vertices>
<polylist count="1"><input semantic="VERTEX" source="#quad-vtx" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="outer"><translate>0 0 500</translate>
<node id="inner"><rotate>0 0 1 90</rotate><instance_geometry url="#quad-mesh"/></node></node>
</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>
)";

TEST_F(DoorTest, EachDocumentGoesToTheReaderThatReadsItAsItStands) {
    // The quad of 1 m turned a quarter about z covers x from -1 to 0 and y from 0 to 1, 5 m up.
    const TOpenedModel exported = Open(Write("model/exported.dae", ExporterDocument));
    EXPECT_EQ(exported.Reader, EReader::Collada);
    ExpectBounds(*exported.Asset, {-1, 0, 5}, {0, 1, 5});
    const TDrawnCounts counts = CountDrawn(*exported.Asset);
    EXPECT_EQ(counts.Nodes, 1);
    EXPECT_EQ(counts.Triangles, 2);

    // In the engine's conventions the engine's own loader reads it, with what LoadFromFile gives.
    const std::string conventions =
        Collada(Geometries(Mesh("T", Source("T-Position", 9, "0 0 0 2 0 0 0 2 0") +
                                         "<triangles count=\"1\"><input/><p>0 1 2</p></triangles>")) +
                SceneWith(Node("n",
                               "<translate>1 1 1</translate><rotate>0 0 1 0</rotate><rotate>0 1 0 0</rotate>"
                               "<rotate>1 0 0 0</rotate><scale>1 1 1</scale><instance_geometry url=\"#T\"/>")));
    const std::string file = Write("model/conventions.dae", conventions);
    const TOpenedModel engine = Open(file);
    EXPECT_EQ(engine.Reader, EReader::Engine);
    ExpectBounds(*engine.Asset, {1, 1, 1}, {3, 3, 1});
    TXmlDocument other;
    TColladaAsset loaded(&other);
    ASSERT_TRUE(loaded.LoadFromFile(file));
    const TGeometry& a = *engine.Asset->Geometries->Items[0];
    const TGeometry& b = *loaded.Geometries->Items[0];
    EXPECT_EQ(std::vector<float>(a.Positions.begin(), a.Positions.end()),
              std::vector<float>(b.Positions.begin(), b.Positions.end()));
}

TEST_F(DoorTest, WhatIsNoModelIsRefusedByNameBeforeItIsReadWhole) {
    const auto refusal = [&](const std::string& file) {
        const TBoundedRun run =
            RunBounded([&] { return std::string(Open(file).Asset ? "opened" : ""); }, 10, rlim_t(256) << 20);
        EXPECT_TRUE(run.Ended) << file;
        return run.Text;
    };
    EXPECT_EQ(refusal(Dir.string()), "error: " + Dir.string() + ": is a folder, not a model file");
    ASSERT_EQ(mkfifo((Dir / "pipe.glb").c_str(), 0600), 0);
    EXPECT_EQ(refusal((Dir / "pipe.glb").string()),
              "error: " + (Dir / "pipe.glb").string() + ": is a named pipe, not a model file");
    EXPECT_EQ(refusal("/dev/zero"), "error: /dev/zero: is a device, not a model file");
    // Gigabytes of zeros named .dae: refused from their first bytes, in a process of 256 MB.
    const fs::path zeros = Dir / "zeros.dae";
    std::ofstream(zeros).close();
    fs::resize_file(zeros, std::uintmax_t{2} << 30);
    EXPECT_EQ(refusal(zeros.string()),
              "error: " + zeros.string() + ": does not begin as an XML document, as a COLLADA document does");
    EXPECT_NE(refusal(Write("model/walk.smd", "version 1\n")).find("walk.smd: .smd files are not read"),
              std::string::npos);
}

TEST_F(DoorTest, AThumbnailDecodesLargeTexturesNoLargerThanItNeeds) {
    const std::string jpeg = WriteJpeg(Gradient(2048, 2048));
    std::string document = "<library_effects>";
    std::string images = "<library_images>", nodes;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        Write("model/t" + n + ".jpg", jpeg);
        document += Effect("M" + n + "-fx", SurfaceParam("I" + n));
        images += Image("I" + n, "t" + n + ".jpg");
        nodes += PlacedNode("n" + n, "#T", "M" + n);
    }
    const std::string file = Write(
        "model/four.dae", Collada(document + "</library_effects>" + images + "</library_images>" +
                                  Geometries(Mesh("T", Source("T-Position", 9, "0 0 0 1 0 0 0 1 0") +
                                                           "<triangles count=\"1\"><input/><p>0 1 2</p></triangles>")) +
                                  SceneWith(nodes)));
    const TBoundedRun run = RunBounded(
        [&] {
            const TOpenedModel model = Open(file, true);
            std::string sizes;
            for (const TDoorTexture& texture : model.Textures)
                sizes += std::to_string(texture.Pixels.Width) + "x" + std::to_string(texture.Pixels.Height) + " ";
            return sizes;
        },
        20, rlim_t(512) << 20);
    EXPECT_TRUE(run.Ended);
    EXPECT_EQ(run.Text, "1024x1024 1024x1024 1024x1024 1024x1024 ");
}

// Huge pages are asked for beside the tunables the user set, and a choice of the user's own about them stands.
TEST(HugePages, AskedForBesideTheUsersTunablesUnlessTheUserChose) {
    const char* saved = std::getenv("GLIBC_TUNABLES");
    const std::string before = saved ? saved : "";
    unsetenv("GLIBC_TUNABLES");
    EXPECT_EQ(TunablesWithHugePages(), "glibc.malloc.hugetlb=1");
    setenv("GLIBC_TUNABLES", "glibc.malloc.check=3", 1);
    EXPECT_EQ(TunablesWithHugePages(), "glibc.malloc.check=3:glibc.malloc.hugetlb=1");
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0:glibc.malloc.check=3", 1);
    EXPECT_EQ(TunablesWithHugePages(), "glibc.malloc.hugetlb=0:glibc.malloc.check=3");
    if (saved)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

}  // namespace
