// The real quarn program names a server's misbehaving answer instead of quoting one of its lines
// as the error.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/program_process.h"
#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/scripted_ftp_server.h"

namespace {

using Clock = fixtures::ProgramProcess::Clock;

// After its 150, a STOR is answered with 200,000 more before the 226: the upload fails, and the
// message says why instead of quoting the 226.
TEST(FtpRepliesProgram, AFloodOfPreliminaryRepliesIsNamed) {
    fixtures::QuarnProgramDir program(QUARN_BINARY);
    ASSERT_TRUE(program.Ok()) << program.Error();
    std::string flood;
    for (int i = 0; i < 200000; ++i)
        flood += "150 more\r\n";
    flood += "226 done";
    fixtures::ScriptedFtpServer server;
    server.Reply("220 Ready.").Expect("USER u").Reply("331 Password.").Expect("PASS p");
    server.Reply("230 In.").Expect("TYPE I").Reply("200 Binary.").ExpectPort();
    server.Expect("STOR f.txt").Reply("150 Opening.").ConnectData().ReceiveData();
    server.Reply(flood);
    ASSERT_TRUE(server.Start()) << server.Failure();
    std::ofstream(program.Project("f.txt"), std::ios::binary) << "page";
    std::ofstream(program.Project("put.scp"), std::ios::binary)
        << "&ftpsession(\"127.0.0.1\",\"u\",\"p\",\"\"," << server.Port()
        << "){&ftpput(\"f.txt\",\"f.txt\")}";

    fixtures::ProgramProcess quarn;
    ASSERT_EQ(program.StartScript("put.scp", quarn), "");
    std::vector<std::string> lines;
    EXPECT_EQ(quarn.Finish(lines, Clock::now() + std::chrono::seconds(60)), 1);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "ERROR 115- FTP error: Too many preliminary replies"),
        lines.end())
        << testing::PrintToString(lines);
    EXPECT_EQ(server.ReceivedData(), "page");
}

}  // namespace
