// The recent archives on "Open Hog"'s context menu: each archive opened goes first, they
// are kept in ZALTRO.INI, and choosing one opens it.
#include <QMenu>

#include "editor_driving.h"
#include "app/recent_archives.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
using test::MakeHog;
using test::WriteFile;

// Chooses the item of the next popup menu whose text is choice ("" closes it), and gives
// the items it showed.
QStringList ChooseFromMenu(const std::function<void()>& open, const QString& choice) {
  QStringList items;
  QTimer::singleShot(20, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu came up";
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      items << a->text();
      if (a->text() == choice) chosen = a;
    }
    menu->close();
    if (chosen) chosen->trigger();
  });
  open();
  return items;
}

TEST(RecentArchives, EachOpenedArchiveGoesFirstAndOneChosenOpens) {
  EditorOnHome e;
  const std::string a = e.Open("A.HOG", {{"a.rdl", "1"}});
  const std::string b = e.data + "/B.HOG";
  WriteFile(b, MakeHog({{"b.rdl", "2"}}));
  {
    Script script;
    script.FileDialog(QString::fromStdString(b));
    script.Message(QMessageBox::Ok);  // no mission
    e.Click("Btn_Open");
  }
  EXPECT_EQ(e.window.RecentArchives(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(LoadRecentArchives(e.prog + "/ZALTRO.INI"), (std::vector<std::string>{b, a}));

  Script script;
  script.Message(QMessageBox::Ok);  // no mission beside A
  const QStringList shown =
      ChooseFromMenu([&] { e.window.ShowRecentMenu(); }, QString::fromStdString(a));
  EXPECT_EQ(shown, (QStringList{QString::fromStdString(b), QString::fromStdString(a)}));
  EXPECT_EQ(e.state.HogPath, a);
  EXPECT_EQ(e.Rows(), QStringList{"a.rdl"});
  EXPECT_EQ(e.window.RecentArchives(), (std::vector<std::string>{a, b}));
}

TEST(RecentArchives, AnArchiveThatWentAwayIsSaidAndDropped) {
  EditorOnHome e;
  const std::string a = e.Open("A.HOG", {{"a.rdl", "1"}});
  std::filesystem::remove(a);
  {
    Script none;
    e.Click("Btn_NEw");
  }
  Script script;
  script.Message(QMessageBox::Ok);
  ChooseFromMenu([&] { e.window.ShowRecentMenu(); }, QString::fromStdString(a));
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, QString::fromStdString("The Hog file " + a + " is no longer there"));
  EXPECT_TRUE(e.window.RecentArchives().empty());
  EXPECT_EQ(ChooseFromMenu([&] { e.window.ShowRecentMenu(); }, ""), QStringList{"No recent archives"});
}

}  // namespace
}  // namespace zaltro
