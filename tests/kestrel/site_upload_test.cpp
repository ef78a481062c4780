// A generated site with navigation links published by the real quarn to a real FTP server with
// the upload of changed files only: the pictures the pages show reach the server with them, and a
// picture of the user's own stays the one the site uses.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kestrel/navigation_pictures.h"
#include "tests/fixtures/ftp_server.h"
#include "tests/fixtures/sqlite_database.h"
#include "tests/kestrel/generated_scripts_fixture.h"

namespace {

class SiteUploadTest : public GeneratedScriptsFixture {
protected:
    // Writes a multiple-page site with navigation links, `ownBack` (when set) being the user's
    // back.gif both in the HTML root and on the server, and publishes it; then both pictures are
    // on the server and in the HTML root, the user's own where there was one.
    void PublishAndCheck(const std::optional<std::string>& ownBack) {
        fixtures::FtpServer server;
        if (!server.IsRunning()) GTEST_SKIP() << server.FailureReason();
        const fixtures::SqliteDatabase database(
            "CREATE TABLE items (item TEXT);INSERT INTO items VALUES ('Hammer'), ('Saw');");
        ASSERT_TRUE(database.Ok()) << database.Error();
        std::string error;
        ASSERT_TRUE(fixtures::WriteTextFile(
            m_programDir.File("Quarn.ini"),
            "[global]\r\nprofile0=default\r\n[default]\r\nftpcheck=1\r\nuploadchg=0\r\nwsname=" +
                server.Host() + "\r\nftpport=" + std::to_string(server.Port()) +
                "\r\nwslogon=" + server.User() + "\r\nwspasswd=" + server.Password() + "\r\n",
            &error))
            << error;
        StartOver(database.ConnectionString());
        if (ownBack) {
            for (const std::string& root : {Html(), server.RootDir()})
                ASSERT_TRUE(fixtures::WriteTextFile(root + "/back.gif", *ownBack, &error)) << error;
        }
        m_app.m_strTable = "items";
        m_app.m_arrFields = {"item"};
        m_app.m_strLinkField = "item";
        m_app.m_bDataNavLinks = 1;
        m_app.m_nScriptType = 2;
        ASSERT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;

        const std::vector<std::string> lines = Publish();
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "Publish operation complete.") << testing::PrintToString(lines);
        EXPECT_EQ(fixtures::ReadTextFile(server.RootFile("content2.html")),
                  fixtures::ReadTextFile(Html() + "/content2.html"))
            << server.LogText();
        const std::string back = ownBack.value_or(NavigationPicture(false));
        const std::string forward = NavigationPicture(true);
        EXPECT_EQ(fixtures::ReadTextFile(server.RootFile("back.gif")), back) << server.LogText();
        EXPECT_EQ(fixtures::ReadTextFile(server.RootFile("forward.gif")), forward)
            << server.LogText();
        EXPECT_EQ(fixtures::ReadTextFile(Html() + "/back.gif"), back);
        EXPECT_EQ(fixtures::ReadTextFile(Html() + "/forward.gif"), forward);
    }
};

TEST_F(SiteUploadTest, TheChangedFilesUploadSendsTheNavigationPictures) {
    PublishAndCheck(std::nullopt);
}

TEST_F(SiteUploadTest, TheUsersOwnPictureIsNeitherOverwrittenNorReplaced) {
    PublishAndCheck("mine");
}

}  // namespace
