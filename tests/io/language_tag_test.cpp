/*
 * Checks is_well_formed_language_tag against a list of tags it must accept and a list it must
 * refuse. Each failing expectation prints the tag that failed.
 */
#include "io/language_tag.h"

#include <gtest/gtest.h>

namespace bookloom {
namespace {

TEST(LanguageTag, WellFormedTagsAreTakenAndMalformedOnesRefused) {
    for (const char* tag :
         {"en", "fr", "pt-BR", "zh-Hant-TW", "sr-Latn", "es-419", "de-1996", "sl-rozaj-biske",
          "zh-yue-HK", "en-a-bbb-x-a-ccc", "x-private", "ast", "en-US-x-twain"}) {
        EXPECT_TRUE(is_well_formed_language_tag(tag)) << tag;
    }
    // The refused tags include empty or dangling subtags, doubled hyphens, wrong lengths, an
    // underscore and a quote, and singletons with nothing after them.
    for (const char* tag : {"", "en-", "x-", "-en", "en--GB", "e", "toolonglanguage", "en_GB",
                            "en-a", "en-a-x-y", "123", "en-GB-x", "fr\"x", "de-DE-DE-DE"}) {
        EXPECT_FALSE(is_well_formed_language_tag(tag)) << tag;
    }
}

}  // namespace
}  // namespace bookloom
