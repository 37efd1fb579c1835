/*
 * Builds the stage on which the collection tests act. GridScene points the engine's folders at two
 * TempFolder directories, resets the services, creates the objects and stores their ids in the
 * controller's fields. A test then puts files in place with WriteList or WriteFile, calls the
 * collection and looks at the outcome through Child and GridChildren. Services and folders are
 * shared by the whole process, so only one GridScene should be alive at a time. Tests must not run
 * engine frames, as these would start the controller; Flush carries out pending destroys instead.
 */
#pragma once
// A small scene in code for the collection: a controller whose scene references are set by
// hand (its start-up never runs), a grid in a scroll view, entry and header templates with the
// children the grid looks for, the slime panels, and fresh data and app-files folders.
#include <filesystem>
#include <random>
#include <string>

#include "engine/components/components.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/image.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/sim/slimer.h"

namespace game::testing {

using engine::GameObject;

/// A fresh temporary folder, removed at the end.
struct TempFolder {
  // This object owns the folder and its destructor deletes it, so pass a TempFolder by reference:
  // a copy would delete the same folder when it goes away.
  std::filesystem::path path;
  TempFolder() {
    std::random_device rd;
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    path = std::filesystem::temp_directory_path() /
           ("slime-coll-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    // With an error_code, remove_all reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

/// A JPEG of the given size and colour.
inline std::string JpegBytes(int w = 8, int h = 8, uint8_t r = 200) {
  auto jpg = engine::encodeJpeg(engine::Image::filled(w, h, r, 100, 50, 255), 75);
  return std::string(jpg->begin(), jpg->end());
}

// The order of the members matters. They are destroyed from last to first, so the engine goes
// before the context its components were registered with, and the folders go last.
struct GridScene {
  TempFolder data, app;
  GameContext context;  // the controller's and the collection's
  engine::Engine eng{{.resourceRoot = SLIME_SOURCE_DIR "/content/resources", .seed = 3}};
  // Bound to the engine's scene, so eng has to be declared above it.
  engine::Scene& sc = eng.scene();
  Slimer* slimer = nullptr;
  SlimeCollection* coll = nullptr;
  // Plain pointers to objects that the scene owns; they dangle once the scene is cleared.
  GameObject *canvas{}, *grid{}, *view{}, *selectPanel{}, *infoPanel{}, *creditText{}, *lockedPanel{},
      *availablePanel{}, *deletePanel{}, *progressBar{}, *onboard{};

  // With authoring on, the collection's OnSave writes the slime and its list line into the app
  // folder.
  explicit GridScene(bool authoring = false) {
    // Comes first, so that credits, purchases and other services changed by an earlier test in the
    // same process do not carry over.
    engine::services().resetToDefaults();
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    RegisterCollectionComponents(eng.registry(), context);
    engine::setFolders({.data = data.path,
                        .appFiles = app.path,
                        .resources = SLIME_SOURCE_DIR "/content/resources",
                        .temp = data.path / "tmp",
                        .authoring = authoring});
    for (const char* f : {"Slimes", "Icons", "Textures"}) std::filesystem::create_directories(data.path / f);
    for (const char* f : {"Slimes", "Icons"}) std::filesystem::create_directories(app.path / f);

    canvas = sc.createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    canvas->addComponent<engine::ui::RectTransform>()->stretch();
    GameObject* holder = sc.createObject("Templates", canvas);
    // Only the holder is switched off. The templates keep their own active flag, which is the one
    // GridChildren reads.
    holder->setActive(false);
    GameObject* listButton = Entry(holder, "ListButton");
    GameObject* listPhoto = Entry(holder, "ListPhoto");
    GameObject* header = Ui(holder, "SelectionHeader");
    Ui(header, "Title")->addComponent<engine::ui::Text>();
    GameObject* create = Ui(holder, "CreateButton");
    create->addComponent<engine::ui::Button>();

    selectPanel = Ui(canvas, "SlimeSelectPanel");
    view = Ui(selectPanel, "SlimeScroll");
    view->addComponent<engine::ui::ScrollView>();
    grid = Ui(view, "SlimeGrid");
    grid->getComponent<engine::ui::RectTransform>()->sizeDelta = {1000, 1800};
    grid->addComponent<engine::ui::VerticalLayoutGroup>()->padding.bottom = 20.7f;
    GameObject* photoGrid = Ui(selectPanel, "PhotoGrid");
    selectPanel->setActive(false);

    infoPanel = Ui(canvas, "InfoPanel");
    infoPanel->addComponent<engine::ui::Animator>();
    creditText = Ui(infoPanel, "CreditText");
    creditText->addComponent<engine::ui::Text>();
    onboard = Ui(canvas, "OnboardPanel");
    onboard->setActive(false);
    progressBar = Ui(canvas, "ProgressBar");
    for (int i = 0; i < 7; ++i)
      Ui(progressBar, ("Step" + std::to_string(i)).c_str())->addComponent<engine::ui::Image>();

    lockedPanel = Ui(canvas, "SlimeLockedPanel");
    Ui(lockedPanel, "PriceText")->addComponent<engine::ui::Text>();
    Ui(lockedPanel, "CreditSlider")->addComponent<engine::ui::Slider>();
    lockedPanel->setActive(false);
    availablePanel = Ui(canvas, "SlimeAvailablePanel");
    Ui(availablePanel, "AvailableImage")->addComponent<engine::ui::Image>();
    Ui(availablePanel, "PriceText")->addComponent<engine::ui::Text>();
    Ui(availablePanel, "BuyButton")->addComponent<engine::ui::Button>();
    availablePanel->setActive(false);
    deletePanel = Ui(canvas, "SlimeDeletePanel");
    Ui(deletePanel, "DeleteImage")->addComponent<engine::ui::Image>();
    Ui(deletePanel, "YesButton")->addComponent<engine::ui::Button>();
    deletePanel->setActive(false);
    GameObject* rec = Ui(canvas, "RecPanel");
    GameObject* menu = Ui(canvas, "Menu");

    GameObject* slime = sc.createObject("Slime");
    slimer = slime->addComponent<Slimer>();
    slimer->SetContext(context);
    coll = &SlimeCollection::For(*slimer);
    Slimer& s = *slimer;
    // The fields take object ids, so all the objects have to exist before this block.
    s.SlimeGrid = grid->id();
    s.PhotoGrid = photoGrid->id();
    s.ListButton = listButton->id();
    s.ListPhoto = listPhoto->id();
    s.SelectionHeader = header->id();
    s.CreateButton = create->id();
    s.SlimeSelectPanel = selectPanel->id();
    // One object serves as both the panel and its animated part, which is why it was given an
    // Animator.
    s.InfoPanel = s.InfoPanelAnim = infoPanel->id();
    s.CreditText = creditText->id();
    s.OnboardPanel = onboard->id();
    s.ProgressBar = progressBar->id();
    s.SlimeLockedPanel = lockedPanel->id();
    s.SlimeAvailablePanel = availablePanel->id();
    s.SlimeDeletePanel = deletePanel->id();
    s.PlayPanel = rec->id();
    s.Menu = menu->id();
  }
  ~GridScene() {
    // Takes the objects down while the context and folders they work with are still there; the
    // members, and with them the temporary folders, go only after this body.
    sc.clearAll();
    engine::setFolders({});
  }

  GameObject* Ui(GameObject* parent, const char* name) {
    GameObject* o = sc.createObject(name, parent);
    o->addComponent<engine::ui::RectTransform>();
    return o;
  }
  // The collection and the tests find these children by name, so a renamed child breaks them.
  // PriceText exists in both panels, CreditSlider only in the locked one.
  GameObject* Entry(GameObject* parent, const char* name) {
    GameObject* b = Ui(parent, name);
    b->addComponent<engine::ui::Image>();
    b->addComponent<engine::ui::Button>();
    GameObject* locked = Ui(b, "LockedPanel");
    locked->addComponent<engine::ui::Button>();
    Ui(locked, "PriceText")->addComponent<engine::ui::Text>();
    Ui(locked, "CreditSlider")->addComponent<engine::ui::Slider>();
    GameObject* avail = Ui(b, "AvailablePanel");
    avail->addComponent<engine::ui::Button>();
    Ui(avail, "PriceText")->addComponent<engine::ui::Text>();
    Ui(b, "DeleteButton")->addComponent<engine::ui::Button>();
    Ui(b, "NewPanel");
    Ui(b, "LabelBackground");
    Ui(b, "SlimeLabel")->addComponent<engine::ui::Text>();
    return b;
  }

  void WriteList(std::string_view text) {
    // A failed ASSERT returns from this helper only: the test is marked as failed but carries on.
    ASSERT_TRUE(engine::writeFileAtomic(app.path / "SlimeList.txt", text).ok);
  }
  void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    // Makes the parent folder on demand, so a test may write to a path the constructor did not
    // prepare.
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(engine::writeFileAtomic(p, bytes).ok);
  }
  /// The grid's direct children that are live (not queued for destruction).
  std::vector<GameObject*> GridChildren() const {
    std::vector<GameObject*> out;
    // A destroyed object stays among the children until the queue is flushed, so a rebuilt grid
    // would otherwise be counted together with its old entries.
    for (GameObject* c : grid->children())
      if (!c->destroyRequested() && c->activeSelf()) out.push_back(c);
    return out;
  }
  // Searches at any depth: CreditSlider is found from the button although it sits inside
  // LockedPanel.
  GameObject* Child(GameObject* root, const char* name) { return root->findDeep(name); }
  /// Does the queued destroys (the controller's start-up must not run, so no frames).
  void Flush() { sc.flushDestroyed(); }
};

}  // namespace game::testing
