// The gun catalogue and the gun in the player's hands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/GunData.h"
#include "game/combat/GunManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Whoever wants to alter the catalogue copies the object behind this pointer first, so the loaded
// one keeps its contents.
std::shared_ptr<GunData> Catalogue() { return Resources::Load<GunData>(GunData::kResourcePath); }

class GunCatalogueTest : public testing_support::EngineTest {};

TEST_F(GunCatalogueTest, HoldsEveryGunOnceInTheFamilyItsNameSays) {
  auto data = Catalogue();
  ASSERT_TRUE(data);
  EXPECT_NO_THROW(data->Check());
  // Ten entries here, together with each of the ten names below being found exactly once, leave no
  // room for a duplicate or an unlisted gun.
  ASSERT_EQ(data->guns.size(), 10u);
  struct Family {
    GunName name;
    GunType type;
  };
  for (const Family& f : {Family{GunName::PISTON1, GunType::PISTON}, Family{GunName::PISTON2, GunType::PISTON},
                          Family{GunName::LAUNCHER1, GunType::GRENADE}, Family{GunName::SHOTGUN1, GunType::SHOTGUN},
                          Family{GunName::SHOTGUN2, GunType::SHOTGUN}, Family{GunName::SMG1, GunType::AK},
                          Family{GunName::SMG2, GunType::AK}, Family{GunName::SMG3, GunType::AK},
                          Family{GunName::SMG4, GunType::AK}, Family{GunName::SMG5, GunType::AK}}) {
    SCOPED_TRACE(ToString(f.name));
    // The loop counts on after a match instead of stopping, so a missing gun shows as 0 and a
    // repeated one as 2.
    int found = 0;
    for (const Gun& g : data->guns) {
      if (g.gunName != f.name) continue;
      ++found;
      EXPECT_EQ(g.gunType, f.type);
      EXPECT_TRUE(g.mesh);
      EXPECT_TRUE(g.gunColorMaterial);
      EXPECT_TRUE(g.colorBullet);
      EXPECT_FALSE(g.colorTrail.keys.empty());
      EXPECT_FALSE(g.displayName.empty());
    }
    EXPECT_EQ(found, 1);
  }
  // The starting gun comes first.
  EXPECT_EQ(data->guns[0].gunName, GunName::PISTON1);
}

TEST_F(GunCatalogueTest, TheCheckNamesTheBrokenEntry) {
  // One way to break a good catalogue and the error it must give. The spoil member is a plain
  // function pointer, so the lambdas can't capture anything. The pointer text must match exactly,
  // while says only has to occur somewhere in the expected text.
  struct Case {
    const char* what;
    void (*spoil)(GunData&);
    const char* pointer;
    const char* says;
  };
  // The indices rely on the catalogue's order. Giving entry 3 the name PISTON2 clashes with entry
  // 1, where that gun already sits, so the error points at 3 and mentions 1. Removing the last
  // entry loses SMG5. "Seventeen letters" is itself 17 characters long, one over the limit of 16.
  const Case cases[] = {
      {"a gun missing", [](GunData& d) { d.guns.pop_back(); }, "/guns", "SMG5 is missing"},
      {"a gun twice", [](GunData& d) { d.guns[3].gunName = GunName::PISTON2; }, "/guns/3/gunName", "entry 1"},
      {"no gun", [](GunData& d) { d.guns[2].gunName = GunName::none; }, "/guns/2/gunName", "none"},
      {"wrong family", [](GunData& d) { d.guns[5].gunType = GunType::SHOTGUN; }, "/guns/5/gunType", "SMG1"},
      {"no model", [](GunData& d) { d.guns[4].mesh = nullptr; }, "/guns/4/mesh", "model"},
      {"no material", [](GunData& d) { d.guns[0].gunColorMaterial = nullptr; }, "/guns/0/gunColorMaterial", "material"},
      {"no shop name", [](GunData& d) { d.guns[6].displayName.clear(); }, "/guns/6/displayName", "SMG2, 1 to 16"},
      {"a shop name too long for a card", [](GunData& d) { d.guns[1].displayName = "Seventeen letters"; },
       "/guns/1/displayName", "PISTON2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps one row's damage out of the next, so Check has a single
    // fault to find.
    GunData spoilt = *Catalogue();
    c.spoil(spoilt);
    try {
      spoilt.Check();
      // Reached only when Check throws nothing; without this line such a case would pass with no
      // expectation tested.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "resources/Guns/GunData.json");
      EXPECT_EQ(e.pointer(), c.pointer);
      EXPECT_NE(e.expected().find(c.says), std::string::npos) << e.expected();
    }
  }
}

class GunManagerTest : public testing_support::EngineTest {
 protected:
  // Builds a gun model that starts as a plain box without a catalogue mesh, and a manager that is
  // given the catalogue and the model while still inactive.
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* rig = GameObject::Create("GunRotate");
    model = GameObject::Create("Gun", rig->transform());
    filter = model->AddComponent<MeshFilter>();
    filter->shape = MeshShape::Box;
    renderer = model->AddComponent<MeshRenderer>();
    // Authored before it comes to life, as a scene sets it.
    GameObject* go = GameObject::Create("GunManager", nullptr, false);
    manager = go->AddComponent<GunManager>();
    manager->_gunData = Catalogue();
    manager->instanceGun = model;
    go->SetActive(true);
  }
  GameObject* model = nullptr;
  MeshFilter* filter = nullptr;
  MeshRenderer* renderer = nullptr;
  GunManager* manager = nullptr;
};

TEST_F(GunManagerTest, ChangeGunPutsTheEntrysModelAndMaterialInTheHands) {
  // The manager needs a frame to start before its guns copy can be compared with the catalogue.
  Frames(1);
  ASSERT_EQ(GunManager::Instance().Get(), manager);
  // The menus read the copy made at start.
  ASSERT_EQ(manager->guns.size(), manager->_gunData->guns.size());
  // Covers the first index, 0, and the last of ten, 9. Coming back to 3 shows that a gun can be
  // taken up again after others.
  for (int i : {3, 0, 9, 3}) {
    SCOPED_TRACE(i);
    manager->ChangeGun(i);
    const Gun& gun = manager->_gunData->guns[static_cast<size_t>(i)];
    EXPECT_EQ(filter->sharedMesh(), gun.mesh);
    EXPECT_EQ(renderer->sharedMaterial(), gun.gunColorMaterial);
    EXPECT_TRUE(renderer->isVisible());
  }
}

TEST_F(GunManagerTest, AnIndexOutsideTheCatalogueIsReportedAndTheGunStays) {
  Frames(1);
  // A valid gun goes in first, so the mesh compared below comes from the catalogue and not from
  // the fixture's box.
  manager->ChangeGun(1);
  const auto mesh = filter->sharedMesh();
  LogCapture log;
  // -1 is just below the range, 10 equals the entry count and so is the first index past the end,
  // and 1000 is far outside.
  for (int bad : {-1, 10, 1000}) {
    manager->ChangeGun(bad);
    EXPECT_EQ(filter->sharedMesh(), mesh);
  }
  EXPECT_TRUE(log.ContainsPrefix("ChangeGun: no gun at index -1"));
  EXPECT_TRUE(log.ContainsPrefix("ChangeGun: no gun at index 1000"));
}

TEST_F(GunManagerTest, LookupByNameFindsTheFirstEntryOrMinusOne) {
  const auto& guns = manager->_gunData->guns;
  for (size_t i = 0; i < guns.size(); ++i) EXPECT_EQ(manager->GetGunIdByGunName(guns[i].gunName), static_cast<int>(i));
  EXPECT_EQ(manager->GetGunIdByGunName(GunName::none), -1);
  // A catalogue with a name twice answers the first.
  auto twice = std::make_shared<GunData>(*manager->_gunData);
  // Entry 2 now also stands at index 10. A search from the front answers 2, while one that kept
  // the last match would answer 10.
  twice->guns.push_back(twice->guns[2]);
  manager->_gunData = twice;
  EXPECT_EQ(manager->GetGunIdByGunName(twice->guns[2].gunName), 2);
}

TEST_F(GunManagerTest, ASecondManagerRemovesItself) {
  Frames(1);
  // Created only after the first manager has had its frame and holds Instance; the order decides
  // which of the two stays.
  GameObject* other = GameObject::Create("GunManager2");
  other->AddComponent<GunManager>();
  Frames(1);
  EXPECT_EQ(GunManager::Instance().Get(), manager);
  // The lookup is by object name, so the whole GameObject has to be gone, not just its component.
  EXPECT_EQ(GameObject::Find("GunManager2"), nullptr);
}

}  // namespace
