/*
 * Checks materials and textures, both made in code and loaded from content files. Most tests write
 * small JSON or PNG files through the fixture, load them with Resources::Load and then inspect the
 * object or the ContentError thrown. Identity matters as much as value here: pointer comparisons
 * show when renderers share one material, when one gets its own copy, and that repeated loads
 * return the same object. Files have to be written before the load that reads them.
 */
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderContentFixture.h"
#include "engine/render/Texture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace engine;

namespace {

class MaterialTest : public render_test::RenderContentTest {
 protected:
  // A 2 x 2 PNG, top row red then green, bottom row blue then white (file order: top row first).
  void WriteQuadPng(const std::string& path) {
    // Only the white pixel has an alpha below 255, so the alpha check later also shows which
    // corner it ended up in.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    int len = 0;
    // The stride is 8 because a row holds two pixels of four bytes. The buffer is allocated by stb
    // and belongs to the caller, so it is freed once the bytes are written.
    unsigned char* png = stbi_write_png_to_mem(px, 8, 2, 2, 4, &len);
    ASSERT_NE(png, nullptr);
    WriteBytes(path, png, static_cast<size_t>(len));
    STBIW_FREE(png);
  }
  void WriteBalloonMaterial() {
    // Covers both colour notations: an array of three numbers, whose alpha becomes 1, and a hex
    // string that carries its alpha in the last two digits.
    Write("Materials/Balloon.json",
          R"({"type": "Material", "shader": "Lit", "colors": {"_BaseColor": [0, 0.5, 1], "_EmissionColor": "#ff000080"},
              "floats": {"_Smoothness": 0.25}})");
  }
};

TEST_F(MaterialTest, RendererGetsItsOwnCopyAndLeavesTheSharedMaterialAlone) {
  WriteBalloonMaterial();
  const char* balloon =
      R"({"name": "Balloon", "components": [{"type": "MeshRenderer", "materials": ["Materials/Balloon"]}]})";
  MeshRenderer* a = Spawn("A", balloon)->GetComponent<MeshRenderer>();
  MeshRenderer* b = Spawn("B", balloon)->GetComponent<MeshRenderer>();
  auto shared = Resources::Load<Material>("Materials/Balloon");
  ASSERT_TRUE(shared);
  // Both renderers and the direct load hold the same object, so a change made through the shared
  // pointer would show on every user of it.
  ASSERT_EQ(a->sharedMaterial(), shared);
  ASSERT_EQ(b->sharedMaterial(), shared);

  // The first material() call makes the copy and installs it in the renderer. From then on
  // sharedMaterial() returns that copy as well, while b still points at the loaded one.
  auto own = a->material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->color(), Color(0, 0.5f, 1, 1));  // a copy of everything the shared one had
  EXPECT_FLOAT_EQ(own->GetFloat("_Smoothness"), 0.25f);
  EXPECT_EQ(own->name(), "Balloon (Instance)");
  own->SetColor(Color(1, 0, 0));

  EXPECT_EQ(a->material(), own);  // made once
  EXPECT_EQ(a->sharedMaterial(), own);
  EXPECT_EQ(shared->color(), Color(0, 0.5f, 1, 1));
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 0.5f, 1, 1));
  EXPECT_EQ(b->sharedMaterial(), shared);

  // Putting a shared material back means the next material() copies again.
  a->SetSharedMaterial(shared);
  auto second = a->material();
  EXPECT_NE(second, own);
  EXPECT_NE(second, shared);
  EXPECT_EQ(second->color(), Color(0, 0.5f, 1, 1));

  // A material handed over with SetMaterial is used as it is.
  auto skin = std::make_shared<Material>();
  a->SetMaterial(skin);
  b->SetMaterial(skin);
  // No copy is made after SetMaterial, so an edit through a is visible through b.
  a->material()->SetColor("_EmissionColor", Color(0, 1, 0));
  EXPECT_EQ(b->material(), skin);
  EXPECT_EQ(b->material()->GetColor("_EmissionColor"), Color(0, 1, 0));
}

TEST_F(MaterialTest, PropertiesByNameAndById) {
  Material m;
  const int base = Shader::PropertyToID("_BaseColor");
  EXPECT_EQ(base, Material::BaseColorId());
  EXPECT_EQ(Shader::PropertyToID("_BaseColor"), base);
  EXPECT_NE(Shader::PropertyToID("_EmissionColor"), base);
  EXPECT_EQ(Shader::PropertyName(base), "_BaseColor");

  // An unset property reads as zero rather than failing, so only HasProperty can tell "never set"
  // from "set to zero".
  EXPECT_FALSE(m.HasProperty("_BaseColor"));
  EXPECT_EQ(m.GetColor("_BaseColor"), Color(0, 0, 0, 0));  // unset reads as transparent black
  EXPECT_EQ(m.GetFloat("_Cutoff"), 0.0f);
  EXPECT_EQ(m.mainTexture(), nullptr);

  // Written by id and read back by name: both reach the same entry.
  m.SetColor(base, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_TRUE(m.HasProperty("_BaseColor"));
  EXPECT_EQ(m.GetColor("_BaseColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m.color(), Color(0.1f, 0.2f, 0.3f, 0.4f));

  // The drawn texture is the base map, or the legacy main texture when there is no base map.
  auto face = std::make_shared<Texture>(2, 2);
  auto other = std::make_shared<Texture>(1, 1);
  m.SetTexture("_MainTex", face);
  EXPECT_EQ(m.mainTexture(), face);
  m.SetTexture("_BaseMap", other);
  EXPECT_EQ(m.mainTexture(), other);
  EXPECT_EQ(m.GetTexture("_MainTex"), face);
}

TEST_F(MaterialTest, MaterialFileReadsColoursFloatsAndTextures) {
  WriteQuadPng("Textures/Face.png");
  // Covers a null texture, which is accepted and does not stop the file from loading.
  Write(
      "Materials/Face.json",
      R"({"type": "Material", "shader": "Unlit", "colors": {"_BaseColor": "#336699", "_EmissionColor": [1, 1, 0, 0.5]},
            "floats": {"_Metallic": 1}, "textures": {"_BaseMap": "Textures/Face", "_MainTex": null}})");
  auto m = Resources::Load<Material>("Materials/Face");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader, "Unlit");
  EXPECT_EQ(m->name(), "Face");
  // The middle pair of #336699 is green: 0x66 is 102, and 102 / 255 = 0.4.
  EXPECT_NEAR(m->color().g, 0x66 / 255.0f, 1e-6f);
  EXPECT_EQ(m->GetColor("_EmissionColor"), Color(1, 1, 0, 0.5f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 1.0f);
  ASSERT_TRUE(m->mainTexture());
  // Pointer equality: the material refers to the same texture object that a direct load returns,
  // not to a second decoded copy.
  EXPECT_EQ(m->mainTexture(), Resources::Load<Texture>("Textures/Face"));
}

TEST_F(MaterialTest, BadMaterialFilesSayWhereAndWhat) {
  struct Case {
    const char* json;
    const char* pointer;
    const char* expected;
  };
  // The pointer names the exact spot: the entry for a bad value, the whole section when its type
  // is wrong, and the key itself when it is unknown.
  const Case cases[] = {
      {R"({"type": "Material", "colors": {"_BaseColor": "red"}})", "/colors/_BaseColor", "expected"},
      {R"({"type": "Material", "colors": [1, 0, 0]})", "/colors", "expected an object of property names and values"},
      {R"({"type": "Material", "floats": {"_Cutoff": "half"}})", "/floats/_Cutoff", "expected a number"},
      {R"({"type": "Material", "textures": {"_BaseMap": "Textures/Missing"}})", "/textures/_BaseMap", "expected"},
      {R"({"type": "Material", "colour": {}})", "/colour", "expected"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own path, so no load can be answered by an earlier case's file.
    const std::string path = "Materials/Bad" + std::to_string(i++);
    Write(path + ".json", c.json);
    try {
      Resources::Load<Material>(path);
      // Reached only when the load did not throw; without it, a bad file that loads would pass
      // unnoticed.
      ADD_FAILURE() << "loaded " << c.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "resources/" + path + ".json");
      EXPECT_EQ(e.pointer(), c.pointer) << e.what();
      EXPECT_NE(e.expected().find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST_F(MaterialTest, PngLoadsWithTheBottomRowFirst) {
  WriteQuadPng("Textures/Quad.png");
  auto t = Resources::Load<Texture>("Textures/Quad");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->name(), "Quad");
  // Row 0 is the bottom row, so the file's first row is found at y = 1.
  EXPECT_EQ(t->GetPixel(0, 1), Color(1, 0, 0, 1));  // top-left in the file
  EXPECT_EQ(t->GetPixel(1, 1), Color(0, 1, 0, 1));
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 1));
  EXPECT_NEAR(t->GetPixel(1, 0).a, 128 / 255.0f, 1e-6f);
  // 2 x 2 pixels at four bytes each.
  EXPECT_EQ(t->pixels().size(), 16u);
  EXPECT_EQ(t->pixels()[0], 0);  // first stored pixel: bottom-left, blue
  EXPECT_EQ(t->pixels()[2], 255);
}

TEST_F(MaterialTest, BadPngsAreContentErrorsNamingTheFile) {
  WriteQuadPng("Textures/Good.png");
  std::ifstream in(Resources::ResourcesDir() / "Textures/Good.png", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  // Each case fails one stage later or earlier than the others. Twelve bytes cover the 8-byte
  // signature and a chunk length, so the signature passes but there is no header to read; half the
  // file keeps the header but lacks image data.
  const Case cases[] = {
      {"NotPng", "GIF89a not a png at all", "expected a PNG image (no PNG signature)"},
      {"Truncated", good.substr(0, good.size() / 2), "expected a decodable PNG image"},
      {"HeaderOnly", good.substr(0, 12), "expected a readable PNG header"},
  };
  for (const Case& c : cases) {
    Write(std::string("Textures/") + c.name + ".png", c.bytes);
    try {
      Resources::Load<Texture>(std::string("Textures/") + c.name);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), std::string("resources/Textures/") + c.name + ".png");
      EXPECT_NE(e.expected().find(c.expected), std::string::npos) << e.what();
    }
  }
  // An oversized image is refused from its header alone.
  const uint8_t px[4] = {0, 0, 0, 0};
  int len = 0;
  unsigned char* png = stbi_write_png_to_mem(px, 0, 1, 1, 4, &len);
  std::string big(reinterpret_cast<char*>(png), static_cast<size_t>(len));
  STBIW_FREE(png);
  // The width is a big-endian number in bytes 16 to 19. Setting byte 17 to 1 adds 65536 to the
  // existing 1.
  big[17] = 0x01;  // IHDR width becomes 65537
  try {
    // Decoded directly from memory, so the error carries the name passed here, without the
    // resources/ prefix.
    Texture::DecodePng(std::span(reinterpret_cast<const uint8_t*>(big.data()), big.size()), "big.png");
    ADD_FAILURE() << "decoded";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "big.png");
    EXPECT_NE(e.expected().find("pixels a side (found 65537 x 1)"), std::string::npos) << e.what();
  }
}

TEST_F(MaterialTest, CodeMadeTexturesAreFilledAndBounded) {
  Texture t(3, 2, Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetPixel(2, 1), Color(1, 0, 0, 1));
  t.SetPixel(1, 1, Color(0, 0, 1, 1));
  EXPECT_EQ(t.GetPixel(1, 1), Color(0, 0, 1, 1));
  // Writing and reading treat outside coordinates differently. Had this write been clamped like
  // the read below, pixel (2, 1) would now be black instead of red.
  t.SetPixel(5, 5, Color::Black());                // outside: ignored
  EXPECT_EQ(t.GetPixel(9, 9), Color(1, 0, 0, 1));  // clamped to the corner
  EXPECT_THROW(Texture(0, 4), std::invalid_argument);
  EXPECT_THROW(Texture(Texture::kMaxDimension + 1, 1), std::invalid_argument);
}

}  // namespace
