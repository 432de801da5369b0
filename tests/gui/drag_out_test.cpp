// Entries dragged out of the list: the drag carries files of this process that hold the
// entries, made by the extraction's rules (their removal: core/app/drag_out_test.cpp).
#include <QMimeData>
#include <QUrl>

#include "editor_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
using test::ReadFile;
namespace fs = std::filesystem;

TEST(DragOut, TheDragCarriesFilesHoldingTheSelectedEntries) {
  {
    EditorOnHome e;
    e.Open("d.hog", {{"a.rdl", "AAAA"}, {"../up.rdl", "up"}, {"c.txb", "CC"}});
    EXPECT_TRUE(e.window.Model()->flags(e.window.Model()->index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(e.window.Model()->supportedDragActions(), Qt::CopyAction);
    std::unique_ptr<QMimeData> mime;
    {
      Script script;
      script.Message(QMessageBox::Ok);  // the name that cannot be a file
      mime.reset(e.window.Model()->mimeData(
          {e.window.Model()->index(0), e.window.Model()->index(1), e.window.Model()->index(2)}));
      ASSERT_EQ(script.messages.size(), 1u);
      EXPECT_EQ(script.messages[0].text,
                "Entry 2 \"../up.rdl\" is not extracted: its name holds \"/\"");
    }
    ASSERT_NE(mime, nullptr);
    const QList<QUrl> urls = mime->urls();
    ASSERT_EQ(urls.size(), 2);
    const fs::path first = urls[0].toLocalFile().toStdString();
    EXPECT_EQ(first.filename(), "a.rdl");
    EXPECT_EQ(ReadFile(first), "AAAA");
    EXPECT_EQ(ReadFile(urls[1].toLocalFile().toStdString()), "CC");
    // In a folder of its own inside the temporary folder, which holds nothing else.
    EXPECT_EQ(first.parent_path().parent_path(), fs::path(std::getenv("TMPDIR")));
    EXPECT_EQ(test::FilesIn(first.parent_path()), (std::set<std::string>{"a.rdl", "c.txb"}));
    EXPECT_FALSE(fs::exists(first.parent_path().parent_path() / "up.rdl"));
    ASSERT_EQ(e.window.DragFolders().Folders(), std::vector<std::string>{first.parent_path().string()});
  }
}

}  // namespace
}  // namespace zaltro
