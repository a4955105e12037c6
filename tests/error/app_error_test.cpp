/*
 * Checks that errors turn into JSON objects with one key, and that a Result holds either a value
 * or an error, which callers tell apart with ok().
 */
#include "error/app_error.h"

#include <gtest/gtest.h>

#include "error/result.h"

namespace cobblestrand::error {
namespace {

TEST(AppError, IsAnObjectWithTheKindAsItsOnlyKey) {
    EXPECT_EQ(AppError::track_not_found("track_9").to_error_reply(),
              R"({"TrackNotFound":"track_9"})");
    EXPECT_EQ(AppError::edit("Nothing to undo").to_error_reply(),
              R"({"EditError":"Nothing to undo"})");
    EXPECT_EQ(AppError::parse("bad \"x\"\n").to_error_reply(), R"({"ParseError":"bad \"x\"\n"})");
    // The raw string needs its own delimiter, because the text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    EXPECT_EQ(AppError::io("No such file or directory (os error 2)").to_error_reply(),
              R"json({"IoError":"No such file or directory (os error 2)"})json");
    // A lone 0xFF byte is not valid UTF-8, so the reply carries U+FFFD, the bytes EF BF BD, in its
    // place.
    EXPECT_EQ(AppError::export_failure("\xff").to_error_reply(),
              "{\"ExportError\":\"\xEF\xBF\xBD\"}");
}

Result<int> half(int value) {
    // Compared with 0 and not with 1, since -3 % 2 is -1 in C++.
    if (value % 2 != 0) {
        return fail(AppError::edit("odd"));
    }
    return value / 2;
}

TEST(Result, CarriesAValueOrAnError) {
    const auto good = half(4);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 2);
    const auto bad = half(3);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), AppError::edit("odd"));

    // Value and error of the same type stay apart.
    Result<std::string, std::string> message = fail(std::string("refused"));
    EXPECT_FALSE(message.ok());
    EXPECT_EQ(message.error(), "refused");
    Result<void, std::string> done;
    EXPECT_TRUE(done.ok());
}

}  // namespace
}  // namespace cobblestrand::error
