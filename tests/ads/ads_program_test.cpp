// The program with a settings file naming the ad-configuration host: the event log names the network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/loopback_server.h"
#include "support/run_program.h"

namespace plovane {
namespace {

std::filesystem::path WriteSettings(const std::filesystem::path& dir, const std::string& json) {
    auto path = dir / "settings.json";
    std::ofstream(path) << json;
    return path;
}

TEST(AdsProgram, NamesTheNetworkTheServiceChoseInTheEventLog) {
    test::LoopbackServer service(5000);  // the service's port is fixed
    if (service.port() < 0) GTEST_SKIP() << "port 5000 is taken on this machine";
    service.Answer("/q5/sqzhuhkz/648", 200,
                   R"({"game":"Plovane","type_android_cn":"穿山甲","type_android_en":"穿山甲"})");
    service.Listen();
    auto dir = test::MakeTempDir("ads-program");
    auto settings = WriteSettings(dir, R"({"ad_config_host":"127.0.0.1"})");
    // Frames paced to real time: the answer has time to arrive however fast headless frames run.
    auto run = test::RunProgram({"--realtime", "--events", "--seed", "1", "--seconds", "3", "--settings",
                                 settings.string(), "--data-dir", (dir / "data").string()});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.FirstEvent("ad_network")["network"], "Pangle") << run.out;
}

TEST(AdsProgram, FallsBackToTheFirstNetworkWhenTheServiceIsUnreachable) {
    auto dir = test::MakeTempDir("ads-program");
    auto settings =
        WriteSettings(dir, R"({"ad_config_host":"no-such-host.invalid","ad_config_timeout_s":2})");
    auto run = test::RunProgram({"--realtime", "--events", "--seed", "1", "--seconds", "3", "--settings",
                                 settings.string(), "--data-dir", (dir / "data").string()});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.FirstEvent("ad_network")["network"], "Admob") << run.out;
}

}  // namespace
}  // namespace plovane
