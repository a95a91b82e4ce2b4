/*
 * Checks the log as it lands in the file: one JSON object per line, with time and event name ahead
 * of the other fields, and nothing while disabled. EventLog is called statically but works on the
 * current engine, so the fixture's own Engine gives each test a fresh log. A test enables the log
 * on a temporary file, writes events and compares the whole content.
 */
#include "platform/services/event_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/scene/engine.h"

namespace plovane {
namespace {

class EventLogTest : public testing::Test {
  protected:
    void SetUp() override { out_ = std::tmpfile(); }
    void TearDown() override { std::fclose(out_); }
    /// What reached the file, read past the FILE buffer, so an unflushed line would be missing.
    std::string Written() const {
        std::string text(4096, '\0');
        // Reading at offset 0 through the descriptor leaves the file position alone, so lines
        // written later still go to the end. At most 4096 bytes are read.
        const ssize_t n = pread(fileno(out_), text.data(), text.size(), 0);
        text.resize(n > 0 ? size_t(n) : 0);
        return text;
    }
    FILE* out_ = nullptr;
    Engine engine_;  // whose log this is: a fresh one is disabled and has no clock
};

TEST_F(EventLogTest, WritesOneFlushedLinePerEventWithTimeAndEventFirst) {
    double seconds = 1.5;
    // The clock reads the variable by reference, so changing it below moves the time of the lines
    // that follow.
    EventLog::SetClock([&] { return seconds; });
    EventLog::Enable(out_);
    ASSERT_TRUE(EventLog::IsEnabled());

    EventLog::Write("level_passed",
                    {{"map", 3}, {"level", 4}, {"next_map", 17}, {"box", false}, {"skipped", false}});
    EXPECT_EQ(Written(),
              "{\"t\":1.5,\"event\":\"level_passed\",\"map\":3,\"level\":4,\"next_map\":17,\"box\":false,"
              "\"skipped\":false}\n");

    seconds = 2.25;
    EventLog::Write("exit", {{"reason", "levels"}});
    // Fields named t or event do not replace or repeat the log's own: they are dropped, and format
    // is kept.
    EventLog::Write("ad_closed", {{"t", 99}, {"event", "forged"}, {"format", "rewarded"}});
    EventLog::Write("panel");
    EXPECT_EQ(Written(),
              "{\"t\":1.5,\"event\":\"level_passed\",\"map\":3,\"level\":4,\"next_map\":17,\"box\":false,"
              "\"skipped\":false}\n"
              "{\"t\":2.25,\"event\":\"exit\",\"reason\":\"levels\"}\n"
              "{\"t\":2.25,\"event\":\"ad_closed\",\"format\":\"rewarded\"}\n"
              "{\"t\":2.25,\"event\":\"panel\"}\n");
}

TEST_F(EventLogTest, WritesNothingWhileDisabled) {
    EXPECT_FALSE(EventLog::IsEnabled());
    EventLog::Write("scene_loaded", {{"scene", "Loading"}, {"build_index", 0}});
    EventLog::Enable(out_);
    // The file was set once, so this shows that disabling stops the output, not just a missing
    // file.
    EventLog::Disable();
    EventLog::Write("scene_loaded", {{"scene", "Map0"}, {"build_index", 1}});
    EXPECT_EQ(Written(), "");
}

TEST_F(EventLogTest, ReplacesBytesThatAreNotUtf8InsteadOfFailing) {
    EventLog::Enable(out_);
    // The byte 0xff cannot occur in UTF-8 and comes out as U+FFFD, the bytes ef bf bd. No clock is
    // set, so the time is 0.0.
    EventLog::Write("pref", {{"key", "Name"}, {"value", "a\xff"}});
    EXPECT_EQ(Written(), "{\"t\":0.0,\"event\":\"pref\",\"key\":\"Name\",\"value\":\"a\xef\xbf\xbd\"}\n");
}

}  // namespace
}  // namespace plovane
