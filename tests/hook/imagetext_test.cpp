/*
 * Checks how the hook recognises the game's image and names the compatibility layer it runs under.
 * The PDB name rule is tried on bare strings first, then through a fake PE image whose debug
 * directory leads to a CodeView record holding the path. withCodeView builds that image intact,
 * and the refusal cases each spoil one thing in it, so a failure points at one check. The layer
 * tests cover the text made from the two file names, and the prefix match.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fake_pe.h"
#include "imagetext.h"

namespace {
bool pdb(const char* path) { return image::isGamePdbName(path, strlen(path)); }

// An image whose debug directory holds one CodeView record naming path.
FakePe withCodeView(const char* path, uint32_t type = 2, const char* sig = "RSDS") {
  FakePe pe{0x4000};
  const uint32_t dir = 0x1000, data = 0x1100;
  // Entry 6 of the PE data directories is the debug directory; 28 bytes hold exactly one entry.
  pe.dir(6, dir, 28);
  // The path follows 24 bytes of signature (4), GUID (16) and age (4), and ends with a zero: a
  // 17-character name gives 24 + 17 + 1 = 42.
  size_t size = 24 + strlen(path) + 1;
  pe.put32(dir + 12, type);
  pe.put32(dir + 16, (uint32_t)size);
  pe.put32(dir + 20, data);
  memcpy(&pe.mem[data], sig, 4);
  memcpy(&pe.mem[data + 24], path, strlen(path) + 1);
  return pe;
}
}  // namespace

TEST(GamePdb, Names) {
  EXPECT_TRUE(pdb("D:\\build\\game_scarlett_master.pdb"));
  EXPECT_TRUE(pdb("game_x_master.pdb"));
  EXPECT_TRUE(pdb("/x/GAME_Scarlett_MASTER.PDB"));
  // "game_" and "_master.pdb" alone make up the 16, so at least one character is needed between
  // them.
  EXPECT_FALSE(pdb("game__master.pdb"));  // 16 characters
  // Only the last part of the path counts, not a folder that has a matching name.
  EXPECT_FALSE(pdb("D:\\game_scarlett_master.pdb\\other.pdb"));
  EXPECT_FALSE(pdb("mygame_scarlett_master.pdb"));
  EXPECT_FALSE(pdb("game_scarlett_release.pdb"));
}

TEST(GamePdb, CodeViewRecord) {
  FakePe good = withCodeView("D:\\build\\game_scarlett_master.pdb");
  EXPECT_TRUE(image::pdbIsGame(FakePe::read, &good, FakePe::kBase));
  FakePe other = withCodeView("D:\\build\\engine.pdb");
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &other, FakePe::kBase));
  FakePe notCodeView = withCodeView("game_scarlett_master.pdb", 4);
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &notCodeView, FakePe::kBase));
  FakePe noSignature = withCodeView("game_scarlett_master.pdb", 2, "NB10");
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &noSignature, FakePe::kBase));
  FakePe outside = withCodeView("game_scarlett_master.pdb");
  // From 0x3FF0 only 16 bytes are left before 0x4000, less than the record's 24-byte head.
  outside.put32(0x1000 + 20, 0x3FF0);  // data runs past SizeOfImage
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &outside, FakePe::kBase));
  FakePe noDir{0x4000};
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &noDir, FakePe::kBase));
}

TEST(GamePdb, UnreadableDebugDataDoesNotCount) {
  FakePe pe = withCodeView("game_scarlett_master.pdb");
  pe.mem.resize(0x1050);  // the record's data is not readable
  // SizeOfImage still says 0x4000, so the record at 0x1100 lies inside the declared image and only
  // reading it fails.
  pe.put32(FakePe::kOpt + 56, 0x4000);
  EXPECT_FALSE(image::pdbIsGame(FakePe::read, &pe, FakePe::kBase));
}

TEST(LayerName, Texts) {
  EXPECT_EQ(image::layerText("vodka.exe", ""), "VODKA (vodka.exe; game image not found)");
  EXPECT_EQ(image::layerText("larp.exe", "larp-image-game.exe"), "larp (larp.exe; game image larp-image-game.exe)");
  // The image name decides when the exe name says nothing; case is ignored in matching but kept in
  // the text.
  EXPECT_EQ(image::layerText("host.exe", "Larp-Image-game.exe"), "larp (host.exe; game image Larp-Image-game.exe)");
  EXPECT_EQ(image::layerText("host.exe", "darner-image-1.exe"), "darner (host.exe; game image darner-image-1.exe)");
  EXPECT_EQ(image::layerText("host.exe", "victory-image-a.dll"),
            "VIctory (or a fork) (host.exe; game image victory-image-a.dll)");
  EXPECT_EQ(image::layerText("testgame.exe", "testgame.exe"), "unknown layer (testgame.exe; game image testgame.exe)");
}

TEST(LayerName, Prefixes) {
  EXPECT_TRUE(image::hasLayerPrefix(L"Larp-Image-game.exe"));
  EXPECT_TRUE(image::hasLayerPrefix(L"victory-image-x"));
  EXPECT_TRUE(image::hasLayerPrefix(L"DARNER-IMAGE-"));
  EXPECT_FALSE(image::hasLayerPrefix(L"larp-imag"));
  EXPECT_FALSE(image::hasLayerPrefix(L"game.exe"));
}
