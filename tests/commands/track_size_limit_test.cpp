/*
 * Checks the limit on points per track for an import and for a merge, where no value means that
 * the size is allowed and an error carries the wording shown to the user.
 */
#include "commands/track_size_limit.h"

#include <gtest/gtest.h>

namespace cobblestrand::commands {
namespace {

TEST(TrackSizeLimit, RefusesOnlyMoreThanTheMostAndNamesBothCounts) {
    EXPECT_EQ(too_many_points(0), std::nullopt);
    // The limit itself is still allowed; 8,000,001 is the first count refused.
    EXPECT_EQ(too_many_points(kMostTrackPoints), std::nullopt);
    EXPECT_EQ(too_many_points(kMostTrackPoints + 1),
              error::AppError::parse("This track has 8,000,001 points; Cobblestrand opens tracks "
                                     "of up to 8,000,000 points."));
    // The second argument stands in for the usual limit; 999 is written without a comma.
    EXPECT_EQ(too_many_points(1'234, 999),
              error::AppError::parse(
                  "This track has 1,234 points; Cobblestrand opens tracks of up to 999 points."));
    // This count does not fit in 32 bits, so it also shows that nothing is cut off on the way.
    EXPECT_EQ(too_many_points(12'345'678'901, 100'000)->message.substr(0, 34),
              "This track has 12,345,678,901 poin");
}

TEST(TrackSizeLimit, RefusesAMergePastTheMostAsAnEditWordedLikeTheImport) {
    EXPECT_EQ(too_many_merged_points(kMostTrackPoints), std::nullopt);
    EXPECT_EQ(too_many_merged_points(9'000'060),
              error::AppError::edit("The merged track would have 9,000,060 points; Cobblestrand "
                                    "opens tracks of up to 8,000,000 points."));
    EXPECT_EQ(too_many_merged_points(1'000, 999),
              error::AppError::edit("The merged track would have 1,000 points; Cobblestrand opens "
                                    "tracks of up to 999 points."));
}

}  // namespace
}  // namespace cobblestrand::commands
