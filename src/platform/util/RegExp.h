#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One match found by RegExp::exec.
struct RegExpMatch {
    std::string matched;                               // the whole matched text ("$&")
    std::vector<std::optional<std::string>> captures;  // groups 1..n; empty when a group took no part
    std::size_t index = 0;                             // start of the match, in characters of the text
};

// The script runtime's regular expression over UTF-8 text, with Perl-compatible syntax.
//
// Flags: "g" (global: exec and test continue from lastIndex; replace replaces every match),
// "i" (ignore case), "m" (^ and $ match at line breaks: CR, LF, CRLF), "s" (. matches them too) and
// "x" (white space and # comments in the pattern are ignored). Indexes, lastIndex included,
// count Unicode characters, not bytes. As in the runtime, "$" without "m" matches only at the
// very end, "\uHHHH" names a character, and a back reference to a group that has not matched
// matches the empty text. "\d", "\w" and "\s" cover ASCII characters only. Texts that are not
// valid UTF-8 are searched too; a match never includes an invalid byte, and each invalid byte
// counts as one character. A search that exceeds the matcher's resource limits (runaway
// backtracking) raises platform::Error rather than reporting no match.
//
// The pattern is compiled once (to machine code where the platform allows); every search reuses
// one block of match data kept by the object, so a RegExp must not be used by two threads at once.
class RegExp {
public:
    using Replacer = std::function<std::string(const RegExpMatch&)>;

    // Raises platform::Error naming the pattern when it does not compile or a flag is unknown.
    // A moved-from RegExp may only be assigned to or destroyed.
    explicit RegExp(std::string_view source, std::string_view flags = "");
    RegExp(RegExp&&) noexcept;
    RegExp& operator=(RegExp&&) noexcept;
    ~RegExp();

    const std::string& source() const noexcept { return mSource; }
    bool global() const noexcept { return mGlobal; }
    bool ignoreCase() const noexcept { return mIgnoreCase; }

    // Where the next global exec or test starts, in characters. Unused without "g".
    std::size_t lastIndex() const noexcept { return mLastIndex; }
    void setLastIndex(std::size_t index) noexcept { mLastIndex = index; }

    // Finds the first match, from lastIndex with "g" (else from the start). With "g", a match sets
    // lastIndex to its end, or one character further when it is empty so that a loop calling
    // exec always moves on; no match (or lastIndex beyond the text) resets lastIndex to 0.
    std::optional<RegExpMatch> exec(std::string_view text);

    // Whether exec would find a match, with the same effect on lastIndex.
    bool test(std::string_view text);

    // The text with the first match (every match with "g") replaced. In `replacement`, "$&" is the
    // match, "$1".."$99" a group (empty when it took no part; a number naming no group stays as
    // written), "$`" / "$'" the text before / after the match and "$$" a dollar sign. Starts at
    // the beginning whatever lastIndex says; with "g" lastIndex is 0 afterwards.
    std::string replace(std::string_view text, std::string_view replacement);
    // As above with the replacement computed for each match by `replacer`.
    std::string replace(std::string_view text, const Replacer& replacer);

    // The pieces of `text` between matches, with each match's groups (empty text for a group that
    // took no part) between them. An empty match never splits at the start or end of a piece,
    // so an empty pattern splits into characters. An empty text gives one empty piece unless the
    // pattern matches it. Ignores "g" and lastIndex.
    std::vector<std::string> split(std::string_view text);

private:
    struct Compiled;

    using ReplacementAt = std::function<std::string(std::size_t characterIndex)>;

    // Searches `text` from byte `start`; on success the match's byte offsets are in the match data.
    bool search(std::string_view text, std::size_t start);
    // exec's search with the lastIndex rules; the character index of the match start on success.
    std::optional<std::size_t> searchFromLastIndex(std::string_view text);
    std::size_t groupCount() const noexcept;
    // Byte offsets [begin, end) of group `group` (0 for the whole match) of the last search;
    // nullopt when the group took no part.
    std::optional<std::pair<std::size_t, std::size_t>> groupSpan(std::size_t group) const noexcept;
    RegExpMatch makeMatch(std::string_view text, std::size_t characterIndex) const;
    std::string expandReplacement(std::string_view text, std::string_view replacement) const;
    // Replaces matches by what `replacementAt` returns; it is called while the match data holds the
    // match, with the character index of its start.
    std::string replaceMatches(std::string_view text, const ReplacementAt& replacementAt);

    std::string mSource;
    bool mGlobal = false;
    bool mIgnoreCase = false;
    std::size_t mLastIndex = 0;
    std::unique_ptr<Compiled> mCompiled;
};

}  // namespace platform
