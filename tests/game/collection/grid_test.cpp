// The grid built from the player's files and the list: order, headers, the create button,
// icons, labels, delete buttons, a bad price, the category slide; credits and their panels,
// purchases and the refreshed display states.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/collection/catalogue.h"
#include "game/collection/collection_util.h"
#include "game/data/slime_storage.h"
#include "grid_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using testing::GridScene;
using testing::JpegBytes;

std::vector<std::string> Names(const std::vector<GameObject*>& objs) {
  std::vector<std::string> out;
  for (GameObject* o : objs) out.push_back(o->name());
  return out;
}

const SlimeUIElement* Entry(SlimeCollection& c, std::string_view name) {
  for (const SlimeUIElement& e : c.slimeListElems)
    if (e.name == name) return &e;
  return nullptr;
}

// The info panel's animator with a "Pop" state entered by the trigger.
struct PopWatch {
  engine::ui::Animator* anim;
  explicit PopWatch(GameObject* info) : anim(info->getComponent<engine::ui::Animator>()) {
    anim->states = {{.name = "Idle"}, {.name = "Pop"}};
    anim->parameters = {{.name = "IsActive"}, {.name = "Pop", .trigger = true}};
    anim->transitions = {{.from = "Idle", .to = "Pop", .trigger = "Pop"}};
    anim->defaultState = "Idle";
    anim->Play("Idle");
  }
  bool Popped() {
    anim->step(0);
    const bool p = anim->isInState("Pop");
    anim->ResetTrigger("Pop");
    anim->Play("Idle");
    return p;
  }
};

TEST(SlimeGrid, ThreeLineListGivesHeadersCreateButtonAndEntries) {
  GridScene g;
  g.WriteList("!A;categoryClassic\nB;0\nC;5000\n");
  g.WriteFile(g.app.path / "Icons/B.jpg", JpegBytes(16, 16));
  g.WriteFile(g.app.path / "Icons/C.jpg", JpegBytes(32, 32));
  g.slimer->credits = 1000;
  g.coll->CreateSlimeList();

  const auto kids = g.GridChildren();
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_EQ(kids[0]->getComponentInChildren<engine::ui::Text>(true)->text, "My Slimes");
  EXPECT_EQ(kids[1]->name(), "CreateButton(Clone)");
  EXPECT_EQ(kids[2]->getComponentInChildren<engine::ui::Text>(true)->text, "A");
  EXPECT_EQ(kids[3]->name(), "B");
  EXPECT_EQ(kids[4]->name(), "C");
  EXPECT_EQ(g.coll->categories.size(), 2u);
  EXPECT_EQ(g.coll->categories.at("my slimes"), kids[0]->id());
  EXPECT_EQ(g.coll->categories.at("a"), kids[2]->id());
  ASSERT_EQ(g.coll->slimeListElems.size(), 2u);
  EXPECT_EQ(g.coll->lastBuild.iconsDecoded, 2);
  EXPECT_EQ(g.coll->slimeListElems[1].texture->width(), 32);

  // B: free, no overlays. C: locked with the slider at credits / 5000.
  for (const char* overlay : {"LockedPanel", "AvailablePanel", "NewPanel", "DeleteButton"})
    EXPECT_FALSE(g.Child(kids[3], overlay)->activeSelf()) << overlay;
  EXPECT_TRUE(g.Child(kids[4], "LockedPanel")->activeSelf());
  EXPECT_FALSE(g.Child(kids[4], "AvailablePanel")->activeSelf());
  EXPECT_FLOAT_EQ(g.Child(kids[4], "CreditSlider")->getComponent<engine::ui::Slider>()->value, 0.2f);

  // At 5000 credits C is available once the grid is shown again (or rebuilt).
  g.slimer->credits = 5000;
  g.coll->ShowSlimeSelection();
  EXPECT_TRUE(g.selectPanel->activeSelf());
  EXPECT_FALSE(g.Child(kids[4], "LockedPanel")->activeSelf());
  EXPECT_TRUE(g.Child(kids[4], "AvailablePanel")->activeSelf());

  // A rebuild replaces every child.
  const engine::ObjectId oldC = kids[4]->id();
  g.coll->CreateSlimeList();
  g.Flush();
  EXPECT_EQ(g.grid->childCount(), 5u);
  EXPECT_EQ(g.sc.resolve(oldC), nullptr);
  EXPECT_NE(g.GridChildren()[4]->id(), oldC);
}

TEST(SlimeGrid, CommentsDevelopmentEntriesAndHeaderTitles) {
  const char* list = "  # a comment\n!Fru!ity;categoryFruity\n__secret;10\nD\n";
  {
    GridScene g;
    g.WriteList(list);
    g.coll->CreateSlimeList();
    EXPECT_EQ(Names(g.GridChildren()).size(), 4u);  // My Slimes, create, Fruity, D
    EXPECT_TRUE(g.coll->categories.contains("fruity"));
    EXPECT_EQ(Entry(*g.coll, "__secret"), nullptr);
    ASSERT_NE(Entry(*g.coll, "D"), nullptr);
  }
  {
    GridScene g(/*authoring=*/true);
    g.WriteList(list);
    g.coll->CreateSlimeList();
    EXPECT_TRUE(g.coll->categories.contains("hidden - development"));
    ASSERT_EQ(g.coll->slimeListElems.size(), 2u);
    EXPECT_EQ(g.coll->slimeListElems[1].name, "__secret");
    EXPECT_EQ(g.coll->slimeListElems[1].cost, 10);
  }
}

TEST(SlimeGrid, PlayerSlimesComeFirstWithLabelAndDeleteButton) {
  GridScene g;
  g.WriteList("!Classic\nsticky-blue;1000\n");
  const std::string withIcon = "__user_100@SGk=", withoutIcon = "__user_200@";
  g.WriteFile(SlimeStorage::GetPersistentFname(withIcon), "x");
  g.WriteFile(SlimeStorage::GetPersistentIconFname(withIcon), JpegBytes(20, 20));
  g.WriteFile(SlimeStorage::GetPersistentFname(withoutIcon), "x");
  g.WriteFile(SlimeStorage::GetAssetIconFname(withoutIcon), JpegBytes(24, 24));
  g.WriteFile(g.data.path / "Slimes/ignored.Photo", "x");
  g.coll->CreateSlimeList();

  ASSERT_EQ(g.coll->slimeListElems.size(), 3u);
  const SlimeUIElement& a = g.coll->slimeListElems[0];
  const SlimeUIElement& b = g.coll->slimeListElems[1];
  EXPECT_EQ(a.name, withIcon);
  EXPECT_EQ(a.label, "Hi");
  EXPECT_EQ(a.texture->width(), 20);
  EXPECT_TRUE(g.sc.resolve(a.DeleteButton)->activeSelf());
  EXPECT_EQ(b.name, withoutIcon);
  EXPECT_EQ(b.texture->width(), 24);  // the catalogue's icon path
  EXPECT_FALSE(g.sc.resolve(b.DeleteButton)->activeSelf());
  EXPECT_FALSE(g.sc.resolve(b.ListButton)->findDeep("LabelBackground")->activeSelf());
  ASSERT_TRUE(g.coll->trainSlime);
  EXPECT_EQ(g.coll->trainSlime->cost, 1000);
  // The create button follows the "My Slimes" header, before the player's slimes.
  EXPECT_EQ(Names(g.GridChildren())[2], withIcon);
}

TEST(SlimeGrid, MissingOrBrokenIconsShowThePlaceholder) {
  GridScene g;
  g.WriteList("NoIcon\nBroken;20\n");
  g.WriteFile(g.app.path / "Icons/Broken.jpg", "not a picture");
  engine::log::Capture log;
  g.coll->CreateSlimeList();
  ASSERT_EQ(g.coll->slimeListElems.size(), 2u);
  for (const SlimeUIElement& e : g.coll->slimeListElems) {
    EXPECT_EQ(e.texture->width(), 2) << e.name;
    EXPECT_EQ(e.texture->height(), 2) << e.name;
  }
  EXPECT_TRUE(log.contains("Error loading icon file - " + (g.app.path / "Icons/NoIcon.jpg").string()));
  EXPECT_EQ(g.coll->lastBuild.iconsMissing, 2);
  EXPECT_EQ(g.coll->lastBuild.iconsDecoded, 0);
}

TEST(SlimeGrid, ABadPriceStopsTheBuildKeepingWhatCameBefore) {
  GridScene g;
  g.WriteList("!A\nB;10\nC;12.5\n!Later\nD\n");
  engine::log::Capture log;
  g.coll->CreateSlimeList();
  EXPECT_TRUE(g.coll->lastBuild.stopped);
  EXPECT_TRUE(log.contains("Invalid price '12.5'"));
  ASSERT_EQ(g.coll->slimeListElems.size(), 1u);
  EXPECT_EQ(g.coll->slimeListElems[0].name, "B");
  EXPECT_FALSE(g.coll->categories.contains("later"));
  EXPECT_EQ(g.GridChildren().size(), 4u);
}

TEST(SlimeGrid, ListNamesStayInsideTheirFolders) {
  GridScene g;
  // A name that climbs out of the folders reads its icon from the icon folder only.
  g.WriteFile(g.app.path / "Icons/outside.jpg", JpegBytes(12, 12));
  g.WriteFile(g.app.path / "outside.jpg", JpegBytes(40, 40));
  g.WriteList("../outside.jpg;5\n..;7\n");
  g.coll->CreateSlimeList();
  ASSERT_EQ(g.coll->slimeListElems.size(), 1u);
  EXPECT_EQ(g.coll->slimeListElems[0].name, "outside");
  EXPECT_EQ(g.coll->slimeListElems[0].texture->width(), 12);
}

TEST(SlimeGrid, CategoryJumpSlidesTheGridToTheHeader) {
  GridScene g;
  g.WriteList("!Classic\nB\n!Fruity\nC\n");
  g.coll->CreateSlimeList();
  GameObject* fruity = g.sc.resolve(g.coll->categories.at("fruity"));
  auto* rect = g.grid->getComponent<engine::ui::RectTransform>();
  // The grid's own rectangle comes from layout; the header is then placed by hand.
  g.selectPanel->setActive(true);
  engine::ui::layoutCanvas(*g.canvas, {1080, 1920});
  fruity->transform().setLocalPosition({0, -900, 0});
  ASSERT_GT(rect->height(), 0);
  g.view->getComponent<engine::ui::ScrollView>()->setVelocity({0, 300});

  engine::log::Capture log;
  g.coll->OnChangeCategory("nope");
  EXPECT_TRUE(log.contains("Unable to locate category: nope"));

  g.coll->OnChangeCategory("FRUITY");
  EXPECT_EQ(g.view->getComponent<engine::ui::ScrollView>()->velocity().y, 0);
  // pad = 20 (whole units), y = -900: target y = -20 + 900 = 880.
  EXPECT_EQ(rect->anchoredPosition.y, 0);  // fraction 0 on the first step
  const float duration = 880.f / rect->height() * 0.5f;
  for (int i = 0; i < 100 && rect->anchoredPosition.y != 880.f; ++i) {
    g.eng.time().advance(duration / 4);
    g.sc.resumeSequences(engine::FramePhase::Sequences);
  }
  EXPECT_EQ(rect->anchoredPosition.y, 880.f);
}

TEST(SlimeGrid, TheChipOfTheSectionInViewIsHighlighted) {
  GridScene g;
  g.WriteList("!Classic\nB\n!Fruity\nC\n");
  g.coll->CreateSlimeList();
  // A chip per section with the plate and ink the scene gives them.
  const ColorRGBA plate{1, 1, 1, 1}, ink{0.5f, 0.4f, 0.9f, 1};
  GameObject* row = g.Ui(g.selectPanel, "SelectionRow");
  g.slimer->SelectionRow = row->id();
  const std::vector<std::string> titles = {"My Slimes", "Classic", "Fruity"};
  std::vector<GameObject*> chips;
  for (const std::string& title : titles) {
    GameObject* c = g.Ui(row, ("Category" + title).c_str());
    c->addComponent<engine::ui::Image>()->color = plate;
    auto* t = g.Ui(c, "Label")->addComponent<engine::ui::Text>();
    t->text = title;
    t->color = ink;
    chips.push_back(c);
  }
  auto* rect = g.grid->getComponent<engine::ui::RectTransform>();
  g.selectPanel->setActive(true);
  // Sections placed by hand; pad 20: the category jump slides the grid up to 80, 980 and 1880.
  for (int i = 0; i < 3; ++i)
    g.sc.resolve(g.coll->categories.at(collection::Lower(titles[i])))->transform().setLocalPosition({0, -100.f - 900.f * i, 0});
  struct Case {
    float scrolled;
    int inView;  // index in titles
  };
  for (Case c : {Case{0, 0}, Case{930, 0}, Case{980, 1}, Case{1400, 1}, Case{1879.5f, 2}, Case{2000, 2}, Case{10, 0}}) {
    rect->anchoredPosition.y = c.scrolled;
    EXPECT_EQ(g.coll->grid.CategoryInView(g.sc, g.grid->id()), collection::Lower(titles[c.inView])) << c.scrolled;
    g.coll->update();
    // The chip in view swaps its plate and ink; the others keep their own.
    for (size_t i = 0; i < chips.size(); ++i) {
      const bool on = int(i) == c.inView;
      EXPECT_EQ(chips[i]->getComponent<engine::ui::Image>()->color, on ? ink : plate) << c.scrolled << " " << titles[i];
      EXPECT_EQ(chips[i]->findChild("Label")->getComponent<engine::ui::Text>()->color, on ? plate : ink) << c.scrolled;
    }
  }
}

TEST(SlimeGrid, MoveRectTransformToAnchoredPosIsLinearInGameTime) {
  GridScene g;
  auto* rect = g.grid->getComponent<engine::ui::RectTransform>();
  rect->anchoredPosition = {10, 0};
  engine::Sequence seq = SlimeCollection::MoveRectTransformToAnchoredPos(g.grid->id(), g.sc, {10, 100}, 1.f);
  seq.step();
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 0);
  g.eng.time().advance(0.25);
  seq.step();
  EXPECT_NEAR(rect->anchoredPosition.y, 25, 1e-3);
  g.eng.time().setTimeScale(0);  // paused game time holds the slide
  g.eng.time().advance(0.5);
  seq.step();
  EXPECT_NEAR(rect->anchoredPosition.y, 25, 1e-3);
  g.eng.time().setTimeScale(1);
  g.eng.time().advance(1.0);
  seq.step();
  EXPECT_EQ(rect->anchoredPosition.y, 100);
  EXPECT_TRUE(seq.done());
}

// ---------------------------------------------------------------------------------------------
// Credits

TEST(Credits, MovementCreditsPayEachFullSecond) {
  struct Case {
    float subCredit, dt;
    bool finger;
    float velocity;
    bool onboard;
    int paid;
    float subAfter;
  };
  const Case cases[] = {
      {0.4f, 0.7f, true, 0, false, 220, 0.1f},    // fractional carry
      {0.f, 2.5f, true, 0, false, 440, 0.5f},     // two payments in one frame
      {0.f, 1.0f, true, 0, false, 0, 1.0f},       // exactly 1.0 waits
      {0.f, 1.5f, false, 3.f, false, 220, 0.5f},  // the body still moves
      {0.f, 1.5f, false, 3.f, true, 0, 0.f},      // ... but the hint is shown
      {0.f, 1.5f, false, 2.5f, false, 0, 0.f},    // too slow
      {0.f, 1.5f, true, 0, true, 220, 0.5f},      // a real finger pays under the hint too
      {0.f, 3.0f, true, 0, false, 440, 1.0f},     // whole seconds: the last one waits
      {0.f, 1e30f, true, 0, false, 2147483580, 0.f},  // a huge frame time pays at once, up to the cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.subCredit << " " << c.dt << " " << c.finger << " " << c.velocity);
    GridScene g;
    PopWatch pop(g.infoPanel);
    g.slimer->subCredit = c.subCredit;
    g.slimer->isFingerActive = c.finger;
    g.onboard->setActive(c.onboard);
    const float moveBefore = g.slimer->slimeMoveTime;
    g.eng.time().advance(c.dt);
    g.coll->CalculateCredits(c.velocity);
    EXPECT_EQ(g.slimer->credits, c.paid);
    EXPECT_NEAR(g.slimer->subCredit, c.subAfter, 1e-5f);
    EXPECT_EQ(pop.anim->GetBool("IsActive"), c.paid > 0 || c.subAfter > 0);
    EXPECT_NEAR(g.slimer->slimeMoveTime - moveBefore, c.subAfter > 0 || c.paid ? c.dt : 0.f, 1e-6f);
    EXPECT_EQ(engine::services().preferences().getInt("credits"), c.paid);
  }
}

TEST(Credits, TheInfoPanelPopsAfter1101AndOnEverySpend) {
  GridScene g;
  PopWatch pop(g.infoPanel);
  g.slimer->credits = 1000;
  g.slimer->lastPopCredits = 0;
  g.coll->AddCredits(100);
  EXPECT_FALSE(pop.Popped());
  EXPECT_EQ(g.slimer->lastPopCredits, 0);
  EXPECT_EQ(g.creditText->getComponent<engine::ui::Text>()->text, "1,100");
  g.coll->AddCredits(1);
  EXPECT_TRUE(pop.Popped());
  EXPECT_EQ(g.slimer->lastPopCredits, 1101);
  g.coll->AddCredits(-1);
  EXPECT_TRUE(pop.Popped());
  EXPECT_EQ(g.slimer->lastPopCredits, 1100);
  // Hidden info panel: no pop, but the mark still moves.
  g.infoPanel->setActive(false);
  g.coll->AddCredits(-100);
  g.infoPanel->setActive(true);
  EXPECT_FALSE(pop.Popped());
  EXPECT_EQ(g.slimer->lastPopCredits, 1000);
  EXPECT_EQ(engine::services().preferences().getInt("credits"), 1000);
}

TEST(Credits, TheControllerPaysThroughTheCollection) {
  GridScene g;
  // The controller's own operations reach the collection through its seams.
  g.slimer->AddCredits(120);
  EXPECT_EQ(g.slimer->credits, 120);
  EXPECT_EQ(g.creditText->getComponent<engine::ui::Text>()->text, "120");
}

TEST(Credits, BuyingASlime) {
  GridScene g;
  PopWatch pop(g.infoPanel);
  g.WriteList("B\nC;5000\n");
  g.coll->CreateSlimeList();
  const SlimeUIElement c = *Entry(*g.coll, "C");
  GameObject* button = g.sc.resolve(c.ListButton);
  g.selectPanel->setActive(true);

  // Not affordable: the purchase is ignored.
  g.slimer->credits = 4999;
  g.coll->OnBuySlime(c);
  EXPECT_EQ(g.slimer->credits, 4999);
  EXPECT_EQ(c.UsageValue(), -1);

  // Earned while the grid was hidden: showing it offers the slime (a click reaches the overlay).
  g.selectPanel->setActive(false);
  g.coll->update();
  g.slimer->credits = 5000;
  g.selectPanel->setActive(true);
  g.coll->update();
  EXPECT_TRUE(g.Child(button, "AvailablePanel")->activeSelf());
  EXPECT_FALSE(g.Child(button, "LockedPanel")->activeSelf());

  // The overlay opens the panel; its buy button buys this slime.
  g.Child(button, "AvailablePanel")->getComponent<engine::ui::Button>()->click();
  EXPECT_TRUE(g.availablePanel->activeSelf());
  EXPECT_EQ(g.Child(g.availablePanel, "PriceText")->getComponent<engine::ui::Text>()->text, "5,000");
  EXPECT_EQ(g.Child(g.availablePanel, "AvailableImage")->getComponent<engine::ui::Image>()->texture(),
            c.texture);
  g.eng.time().setTargetFrameRate(30);
  g.Child(g.availablePanel, "BuyButton")->getComponent<engine::ui::Button>()->click();
  EXPECT_EQ(g.slimer->credits, 0);
  EXPECT_EQ(c.UsageValue(), 0);
  EXPECT_TRUE(pop.Popped());
  EXPECT_FALSE(g.availablePanel->activeSelf());
  EXPECT_FALSE(g.selectPanel->activeSelf());
  EXPECT_EQ(g.eng.time().targetFrameRate(), 60);
  // The entry shows its new state at once: the "new" badge, no overlay over its button.
  EXPECT_TRUE(g.Child(button, "NewPanel")->activeSelf());
  EXPECT_FALSE(g.Child(button, "AvailablePanel")->activeSelf());

  // A second purchase does nothing.
  g.slimer->credits = 9000;
  g.coll->OnBuySlime(c);
  EXPECT_EQ(g.slimer->credits, 9000);
  // Free slimes cannot be bought.
  g.coll->OnBuySlime(*Entry(*g.coll, "B"));
  EXPECT_EQ(g.slimer->credits, 9000);
}

TEST(Credits, LockedPanelAndTrainSlime) {
  GridScene g;
  g.WriteList("sticky-blue;1000\nC;5000\n");
  g.slimer->credits = 6000;
  g.coll->CreateSlimeList();
  g.coll->OnLockedSlimeClick(*Entry(*g.coll, "C"));
  EXPECT_TRUE(g.lockedPanel->activeSelf());
  EXPECT_EQ(g.Child(g.lockedPanel, "PriceText")->getComponent<engine::ui::Text>()->text, "5,000");
  EXPECT_FLOAT_EQ(g.Child(g.lockedPanel, "CreditSlider")->getComponent<engine::ui::Slider>()->value, 1.f);
  g.coll->OnLockedPanelClose();
  EXPECT_FALSE(g.lockedPanel->activeSelf());

  g.coll->OnTrainSlimeAvailableClick();
  EXPECT_TRUE(g.availablePanel->activeSelf());
  EXPECT_EQ(g.Child(g.availablePanel, "PriceText")->getComponent<engine::ui::Text>()->text, "1,000");
}

TEST(Credits, ProgressBarRoundsHalvesToEven) {
  GridScene g;
  auto enabled = [&] {
    int n = 0;
    for (GameObject* c : g.progressBar->children()) n += c->activeSelf();
    return n;
  };
  g.coll->SetProgressBar(0.5f);  // 7 children: 3.5 -> 4
  EXPECT_EQ(enabled(), 4);
  EXPECT_TRUE(g.progressBar->child(3)->activeSelf());
  EXPECT_FALSE(g.progressBar->child(4)->activeSelf());
  g.sc.destroyImmediate(g.progressBar->child(6));
  g.sc.destroyImmediate(g.progressBar->child(5));
  g.coll->SetProgressBar(0.5f);  // 5 children: 2.5 -> 2
  EXPECT_EQ(enabled(), 2);
  g.coll->SetProgressBar(1.f);
  EXPECT_EQ(enabled(), 5);
  g.coll->SetProgressBar(0.f);
  EXPECT_EQ(enabled(), 0);
}

}  // namespace
}  // namespace game
