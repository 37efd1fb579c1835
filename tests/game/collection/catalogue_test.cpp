// The list file's line kinds, names that stay inside their folders, prices, labels read back from
// names, the credit format, and an entry's usage value and display states.
#include "game/collection/catalogue.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/text/bidi.h"
#include "game/collection/slime_ui_element.h"
#include "game/data/slime_storage.h"
#include "game/util/game_utils.h"
#include "grid_fixture.h"

namespace game {
namespace {

using engine::GameObject;

TEST(Catalogue, SplitsLinesAndSetsDevelopmentEntriesApart) {
  // The input mixes a byte order mark, CRLF and LF line ends, an empty line and a line of spaces,
  // and none of these may show up in the result. A line counts as development only when the
  // underscores are its very first characters, so "  __spaced" stays in the normal lines with its
  // indent kept.
  const CatalogueLines l =
      SplitCatalogueList("\xEF\xBB\xBF!A;icon\r\n\r\nB\n   \n__dev;10\r\n  __spaced\nC;5000");
  EXPECT_EQ(l.lines, (std::vector<std::string>{"!A;icon", "B", "  __spaced", "C;5000"}));
  EXPECT_EQ(l.development, (std::vector<std::string>{"__dev;10"}));

  const std::vector<std::string> players{"__user_1@SGk="};
  // The player's entry also begins with two underscores, but it arrives in its own argument and is
  // not filtered with the development lines. It comes right under its header, ahead of the
  // catalogue's own lines.
  EXPECT_EQ(BuildItemList(players, l, false),
            (std::vector<std::string>{"!My Slimes;categoryUserIcon", "__user_1@SGk=", "!A;icon", "B",
                                      "  __spaced", "C;5000"}));
  const auto authoring = BuildItemList({}, l, true);
  // 1 player header, 4 catalogue lines, 1 development header and 1 development line make 7; the
  // player header is there even without players. This is an ASSERT because the indexes below would
  // run past the end of a shorter list.
  ASSERT_EQ(authoring.size(), 7u);
  EXPECT_EQ(authoring[5], "!Hidden - Development;categoryUserIcon");
  EXPECT_EQ(authoring[6], "__dev;10");
  // No development header without development lines.
  EXPECT_EQ(BuildItemList({}, SplitCatalogueList("B"), true).size(), 2u);
}

TEST(Catalogue, ParsesEachLineKind) {
  struct Case {
    const char* line;
    CatalogueItemKind kind;
    const char* text;  // title or name
    const char* icon;
    int32_t price;
    // When set, the parser must leave an error text, and the expected price is 0.
    bool error;
  };
  using K = CatalogueItemKind;
  // The rows cover what is cut from a line: folders before the last slash or backslash, one ".slm"
  // ending ("glow.worm.slm" gives "glow.worm"), spaces around fields, each "!" of a header and any
  // field after the price. A missing price is fine ("C"), but a separator with nothing behind it
  // ("C;") is an error, and so is 99999999999, which does not fit in an int32_t.
  const Case cases[] = {
      {"# a comment", K::Comment, "", "", 0, false},
      {"   #indented comment", K::Comment, "", "", 0, false},
      {"!Classic;categoryClassic", K::Header, "Classic", "categoryClassic", 0, false},
      {"  !Fru!ity ; categoryFruity ", K::Header, "Fruity", "categoryFruity", 0, false},
      {"!Plain", K::Header, "Plain", "", 0, false},
      {"B", K::Entry, "B", "", 0, false},
      {"C;5000", K::Entry, "C", "", 5000, false},
      {"  sticky-blue ; 1000 ", K::Entry, "sticky-blue", "", 1000, false},
      {"glow.worm.slm;20", K::Entry, "glow.worm", "", 20, false},
      {"d.slm", K::Entry, "d", "", 0, false},
      {"Slimes/e.slm;7;extra", K::Entry, "e", "", 7, false},
      {"../../../etc/passwd;5", K::Entry, "passwd", "", 5, false},
      {"..\\..\\x;5", K::Entry, "x", "", 5, false},
      {"..;5", K::Entry, "", "", 5, false},
      {"a/..;5", K::Entry, "", "", 5, false},
      {".slm", K::Entry, "", "", 0, false},
      {"C;50x", K::Entry, "C", "", 0, true},
      {"C;1.5", K::Entry, "C", "", 0, true},
      {"C;1,000", K::Entry, "C", "", 0, true},
      {"C;", K::Entry, "C", "", 0, true},
      {"C;99999999999", K::Entry, "C", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CatalogueItem item = ParseCatalogueItem(c.line);
    EXPECT_EQ(item.kind, c.kind);
    // A header keeps its text in title and an entry in name; a comment must leave name empty.
    EXPECT_EQ(c.kind == K::Header ? item.title : item.name, c.kind == K::Comment ? "" : c.text);
    EXPECT_EQ(item.icon, c.icon);
    EXPECT_EQ(item.price, c.price);
    // A bad price does not drop the item: "C;50x" still yields the entry "C", with price 0 and the
    // reason in error.
    EXPECT_EQ(!item.error.empty(), c.error);
  }
}

TEST(Catalogue, NamesNeverLeaveTheirFolders) {
  // The forms are climbing out, an absolute path, a backslash and a ".." in the middle. The
  // backslash must count as a separator even on systems where it is an ordinary file name
  // character.
  for (const char* bad : {"../../x", "/abs/path/y", "dir\\z", "a/b/../c"}) {
    const std::string n = SanitizeSlimeName(bad, false);
    SCOPED_TRACE(bad);
    EXPECT_EQ(n.find('/'), std::string::npos);
    EXPECT_EQ(n.find('\\'), std::string::npos);
    EXPECT_EQ(SlimeStorage::GetPersistentFname(n).parent_path().filename(), "Slimes");
  }
  // The names for the folder itself and its parent leave nothing usable, so the result is empty.
  EXPECT_EQ(SanitizeSlimeName("..", false), "");
  EXPECT_EQ(SanitizeSlimeName(".", false), "");
  // The "@" and the Base64 padding must come through unchanged, because the label is later read
  // back from this name.
  EXPECT_EQ(SanitizeSlimeName("__user_5@QQ==", false), "__user_5@QQ==");
}

TEST(Catalogue, ReadsLabelsBackFromNames) {
  EXPECT_EQ(GetSlimeLabel("sticky-blue"), "");
  EXPECT_EQ(GetSlimeLabel("__user_1234@SGk="), "Hi");
  EXPECT_EQ(GetSlimeLabel("__user_1234@"), "");
  // Both Base64 alphabets; the text ends at a second "@".
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
  // The "?" is the ninth byte, so its low six bits form a whole Base64 digit of value 63. That
  // digit is "_" in the URL alphabet and "/" in the standard one, so the two encodings really
  // differ.
  const std::string urlSafe = Base64UrlEncode(hebrew + "?>");
  EXPECT_EQ(GetSlimeLabel("__user_1@" + urlSafe + "@ignored"), hebrew + "?>");
  EXPECT_EQ(GetSlimeLabel("__user_1@" + GameUtils::Base64Encode(hebrew + "?>")), hebrew + "?>");

  // The capture has to exist before the call whose message it checks. "*" belongs to neither
  // alphabet.
  engine::log::Capture log;
  EXPECT_EQ(GetSlimeLabel("__user_1@not*base64"), "");
  EXPECT_TRUE(log.contains("Invalid label format: not*base64"));
}

TEST(Catalogue, FormatsCreditsWithThousandsSeparators) {
  // -100 has three digits, so no separator may slip in behind the sign. INT_MIN has no positive
  // counterpart in 32 bits; the int64_t argument leaves room for it.
  const std::pair<int64_t, const char*> cases[] = {{0, "0"},
                                                   {999, "999"},
                                                   {1000, "1,000"},
                                                   {60000, "60,000"},
                                                   {1234567, "1,234,567"},
                                                   {-5000, "-5,000"},
                                                   {-100, "-100"},
                                                   {INT_MIN, "-2,147,483,648"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(FormatCredit(n), text) << n;
}

TEST(SlimeUIElement, DisplayStateTable) {
  using S = SlimeDisplayState;
  struct Case {
    int32_t cost, usage;
    int64_t credits;
    S state;
  };
  // A cost of 0 gives Owned whatever the usage. With a price, usage 0 is New and above 0 is Owned;
  // at -1 the credits decide, and having exactly the price is enough: 4999 is Locked, 5000
  // Available.
  const Case cases[] = {
      {5000, 0, 0, S::New},
      {5000, 3, 0, S::Owned},
      {5000, -1, 4999, S::Locked},
      {5000, -1, 5000, S::Available},
      {5000, -1, 90000, S::Available},
      {0, -1, 0, S::Owned},
      {0, 0, 0, S::Owned},
      {0, 5, 0, S::Owned},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayStateOf(c.cost, c.usage, c.credits), c.state)
        << c.cost << " " << c.usage << " " << c.credits;
}

TEST(SlimeUIElement, UsageValueAcrossPurchaseAndPlays) {
  testing::GridScene g;
  auto& prefs = engine::services().preferences();
  GameObject* priced = g.sc.instantiate(g.slimer->ListButton, g.grid);
  GameObject* free = g.sc.instantiate(g.slimer->ListButton, g.grid);
  // Each element works on a button of its own and renames that object after its slime.
  const SlimeUIElement c("C", *priced, nullptr, 5000);
  const SlimeUIElement b("B", *free, nullptr, 0);
  EXPECT_EQ(priced->name(), "C");

  // A priced slime: playing before buying counts nothing; buying sets 0 (new); plays count up.
  EXPECT_EQ(c.UsageValue(), -1);
  EXPECT_FALSE(c.IsPurchased());
  c.Use();
  EXPECT_EQ(c.UsageValue(), -1);
  EXPECT_FALSE(c.IsAvailable(4999));
  EXPECT_TRUE(c.IsAvailable(5000));
  c.Purchase();
  // The fallback of -9 differs from the expected 0, so this passes only if Purchase really stored
  // the key.
  EXPECT_EQ(prefs.getInt("SlimePurchase-C", -9), 0);
  EXPECT_TRUE(c.IsPurchased());
  EXPECT_TRUE(c.IsNew());
  // Available means that it can still be bought, so no amount of credits makes an owned slime
  // available.
  EXPECT_FALSE(c.IsAvailable(1000000));
  c.Purchase();  // a second purchase changes nothing
  EXPECT_EQ(c.UsageValue(), 0);
  c.Use();
  EXPECT_EQ(c.UsageValue(), 1);
  EXPECT_FALSE(c.IsNew());
  c.Use();
  EXPECT_EQ(c.UsageValue(), 2);

  // A free slime: always purchased, -1 -> 0 -> 1, never new, never available.
  EXPECT_TRUE(b.IsPurchased());
  EXPECT_FALSE(b.IsAvailable(1000000));
  // Buying a free slime stores nothing; only Use moves its value on from -1.
  b.Purchase();
  EXPECT_EQ(b.UsageValue(), -1);
  b.Use();
  EXPECT_EQ(b.UsageValue(), 0);
  b.Use();
  EXPECT_EQ(b.UsageValue(), 1);
  EXPECT_FALSE(b.IsNew());
}

TEST(SlimeUIElement, OverlaysFollowTheDisplayState) {
  testing::GridScene g;
  GameObject* button = g.sc.instantiate(g.slimer->ListButton, g.grid);
  const SlimeUIElement c("__user_1@SGk=", *button, nullptr, 5000);
  auto shown = [&](const char* n) { return g.Child(button, n)->activeSelf(); };
  auto slider = [&] { return g.Child(button, "CreditSlider")->getComponent<engine::ui::Slider>()->value; };
  // Both panels have a child called PriceText, so the panel is looked up first. The texts are
  // already filled in by the constructor, before any SetDisplay.
  EXPECT_EQ(g.Child(g.Child(button, "LockedPanel"), "PriceText")->getComponent<engine::ui::Text>()->text,
            "5,000");
  EXPECT_EQ(g.Child(g.Child(button, "AvailablePanel"), "PriceText")->getComponent<engine::ui::Text>()->text,
            "5,000");
  EXPECT_EQ(g.Child(button, "SlimeLabel")->getComponent<engine::ui::Text>()->text, "Hi");
  EXPECT_TRUE(shown("LabelBackground"));

  // 1000 of 5000 credits fills the slider to 0.2.
  c.SetDisplay(1000);
  EXPECT_TRUE(shown("LockedPanel"));
  EXPECT_FALSE(shown("AvailablePanel"));
  EXPECT_FALSE(shown("NewPanel"));
  EXPECT_FLOAT_EQ(slider(), 0.2f);
  c.SetDisplay(5000);
  EXPECT_FALSE(shown("LockedPanel"));
  EXPECT_TRUE(shown("AvailablePanel"));
  EXPECT_FLOAT_EQ(slider(), 0.2f);  // unchanged outside Locked
  c.Purchase();
  // With the slime bought and not yet played, 0 credits must not bring the lock back.
  c.SetDisplay(0);
  EXPECT_TRUE(shown("NewPanel"));
  EXPECT_FALSE(shown("LockedPanel"));
  EXPECT_FALSE(shown("AvailablePanel"));
  c.Use();
  c.SetDisplay(0);
  EXPECT_FALSE(shown("NewPanel"));
  EXPECT_FALSE(shown("LockedPanel"));
  EXPECT_FALSE(shown("AvailablePanel"));

  c.SetDeletionAllowed(false);
  EXPECT_FALSE(shown("DeleteButton"));
  c.SetDeletionAllowed(true);
  EXPECT_TRUE(shown("DeleteButton"));

  // Right-to-left labels are shown in visual order.
  struct Bidi final : engine::TextReorderer {
    std::string toVisual(std::string_view t) override { return engine::text::ReorderToVisual(t); }
  };
  // Set before the next element is built, since its label text is filled in during construction.
  engine::services().setReorderer(std::make_unique<Bidi>());
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
  GameObject* rtl = g.sc.instantiate(g.slimer->ListButton, g.grid);
  const SlimeUIElement r("__user_2@" + Base64UrlEncode(hebrew), *rtl, nullptr, 0);
  // The label member keeps the logical order; only the text on screen is reordered.
  EXPECT_EQ(r.label, hebrew);
  EXPECT_EQ(g.Child(rtl, "SlimeLabel")->getComponent<engine::ui::Text>()->text,
            engine::text::ReorderToVisual(hebrew));
  // Guards the check above: if reordering left this word as it was, that check would pass without
  // any reordering.
  EXPECT_NE(engine::text::ReorderToVisual(hebrew), hebrew);

  GameObject* plain = g.sc.instantiate(g.slimer->ListButton, g.grid);
  const SlimeUIElement b("B", *plain, nullptr, 0);
  EXPECT_FALSE(g.Child(plain, "LabelBackground")->activeSelf());
  EXPECT_EQ(g.Child(g.Child(plain, "LockedPanel"), "PriceText")->getComponent<engine::ui::Text>()->text, "0");
}

}  // namespace
}  // namespace game
