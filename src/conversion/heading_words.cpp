/*
 * Answers questions about folded words and lines: whether a word heads a division or spells a
 * number, whether it names the last of a series, and whether a line heads a contents list or end
 * matter. Tables() walks kLanguages in order and splits each blank-separated list with each_word.
 * It also expands starred stems with their record's endings. tables() holds the one instance,
 * built on first use and only read afterwards. number_word puts a per-thread cache in front of
 * look_up_number_word, which merges the records' numbers with the spell-out rules; chinese_number
 * and language_code stand apart.
 */
#include "conversion/heading_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/number_words.h"
#include "io/utf8.h"

namespace bookloom {
namespace {

// The numbers hold only what the spell-out rules lack or read otherwise: old spellings
// (SIEBENTES, UNDÉCIMO), the Polish and Russian ordinals, and SESTO, which another language
// reads as 600.
// clang-format off
constexpr LanguageWords kLanguages[] = {
    {"en", "English", "CHAPTER SCENE LETTER ADVENTURE STAVE CANTO", "BOOK VOLUME PART ACT",
     "PROLOGUE EPILOGUE AFTERWORD FOOTNOTES", "END FINIS THE_END", "CONTENTS TABLE_OF_CONTENTS", "",
     {}},
    {"de", "German", "KAPITEL SZENE AUFTRITT BRIEF GESANG", "BUCH BAND TEIL AKT", "EPILOG",
     "ENDE NACHWORT", "INHALT INHALTSVERZEICHNIS", "E ES ER EN",
     {"", "", "", "", "", "", "", "SIEBENT*", "", "", "", "", "", "", "", "", "", "SIEBENZEHNT*"}},
    {"fr", "French", "CHAPITRE SCÈNE LETTRE CHANT", "LIVRE TOME VOLUME PARTIE ACTE", "ÉPILOGUE",
     "FIN", "TABLE_DES_MATIÈRES TABLE", "", {}},
    {"es", "Spanish", "CAPÍTULO ESCENA CARTA CANTO", "LIBRO TOMO VOLUMEN PARTE ACTO JORNADA",
     "EPÍLOGO", "FIN FINIS", "ÍNDICE", "O A",
     {"", "", "", "", "", "", "", "", "", "", "", "UNDÉCIM* ONCEN*", "DUODÉCIM* DOCEN*"}},
    {"it", "Italian", "CAPITOLO SCENA LETTERA CANTO", "LIBRO TOMO VOLUME PARTE ATTO", "EPILOGO",
     "FINE", "INDICE", "O A",
     {"", "", "", "", "", "", "SEST*", "", "", "", "", "DECIMOPRIM*", "DECIMOSECOND*",
      "DECIMOTERZ*", "DECIMOQUART*", "", "DECIMOSEST*", "DECIMOSETTIM*", "DECIMOTTAV*",
      "DECIMONON*"}},
    {"pt", "Portuguese", "CAPÍTULO CENA CARTA CANTO", "LIVRO TOMO VOLUME PARTE ACTO ATO",
     "EPÍLOGO CONCLUSÃO", "FIM", "ÍNDICE SUMÁRIO", "O A",
     {"", "", "", "", "", "", "", "", "", "", "", "UNDÉCIM*", "DUODÉCIM*"}},
    {"nl", "Dutch", "HOOFDSTUK TONEEL BRIEF ZANG", "BOEK DEEL BEDRIJF", "EPILOOG", "EINDE",
     "INHOUD", "", {}},
    {"pl", "Polish", "ROZDZIAŁ SCENA LIST PIEŚŃ", "KSIĘGA TOM CZĘŚĆ AKT", "EPILOG", "KONIEC",
     "SPIS_RZECZY SPIS_TREŚCI", "Y A E",
     {"", "PIERWSZ*", "DRUGIE", "TRZECI TRZECIA TRZECIE", "CZWART*", "PIĄT*", "SZÓST*", "SIÓDM*",
      "ÓSM*", "DZIEWIĄT*", "DZIESIĄT*", "JEDENAST*", "DWUNAST*", "TRZYNAST*", "CZTERNAST*",
      "PIĘTNAST*", "SZESNAST*", "SIEDEMNAST*", "OSIEMNAST*", "DZIEWIĘTNAST*", "DWUDZIEST*"}},
    {"eo", "Esperanto", "ĈAPITRO SCENO LETERO KANTO", "LIBRO VOLUMO PARTO AKTO", "EPILOGO",
     "FINO", "ENHAVO", "", {}},
    {"sv", "Swedish", "KAPITLET KAPITEL SCEN BREV SÅNG", "BOK BAND DEL AKT", "EPILOG", "SLUT",
     "INNEHÅLL", "", {}},
    {"da", "Danish", "KAPITEL SCENE BREV SANG", "BOG BIND DEL AKT", "EPILOG", "SLUT",
     "INDHOLD", "", {}},
    {"no", "Norwegian", "KAPITTEL SCENE BREV SANG", "BOK BIND DEL AKT", "EPILOG", "SLUTT",
     "INNHOLD", "",
     {"", "", "ANNEN", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
      "TJUENDE"}},
    {"fi", "Finnish", "LUKU KOHTAUS KIRJE LAULU", "KIRJA OSA NÄYTÖS", "EPILOGI", "LOPPU",
     "SISÄLLYS SISÄLLYSLUETTELO", "", {}},
    {"ru", "Russian", "ГЛАВА СЦЕНА ЯВЛЕНИЕ ПИСЬМО ПЕСНЬ", "КНИГА ТОМ ЧАСТЬ ДЕЙСТВИЕ", "ЭПИЛОГ",
     "КОНЕЦ", "ОГЛАВЛЕНИЕ СОДЕРЖАНИЕ", "ЫЙ ИЙ ОЙ АЯ ЬЯ ОЕ ЬЕ",
     {"", "ПЕРВ*", "ВТОР*", "ТРЕТ*", "ЧЕТВЁРТ*", "ПЯТ*", "ШЕСТ*", "СЕДЬМ*", "ВОСЬМ*", "ДЕВЯТ*",
      "ДЕСЯТ*", "ОДИННАДЦАТ*", "ДВЕНАДЦАТ*", "ТРИНАДЦАТ*", "ЧЕТЫРНАДЦАТ*", "ПЯТНАДЦАТ*",
      "ШЕСТНАДЦАТ*", "СЕМНАДЦАТ*", "ВОСЕМНАДЦАТ*", "ДЕВЯТНАДЦАТ*", "ДВАДЦАТ*"}},
    // Chinese and Japanese head chapters with a frame around a number (第十回); the frame
    // characters stand here as the words.
    {"zh", "Chinese", "章 回 節 节 篇", "卷 部 集 編 编", "楔子 序章 尾聲 尾声 後記 后记", "終 终 完",
     "目錄 目录", "", {}},
    {"ja", "Japanese", "章 話 节", "巻 部 編", "序章 終章 あとがき", "終 完", "目次", "", {}},
};
// clang-format on

template <typename F>
void each_word(std::string_view list, F&& f) {
    while (!list.empty()) {
        // When no blank is left, find returns npos and min clamps end to the size, so the last
        // word is passed whole; a doubled blank gives an empty piece that the next line skips.
        const std::size_t end = std::min(list.find(' '), list.size());
        if (end > 0) f(list.substr(0, end));
        // Dropping end + 1 bytes, clamped, removes the word and its blank; for the last word it
        // empties the list and ends the loop.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
}

// Stores a list entry the way lines are compared: folded, with each '_' turned into a blank, so
// TABLE_OF_CONTENTS is kept as "TABLE OF CONTENTS".
std::string phrase(std::string_view word) {
    std::string out = fold(word);
    for (char& c : out) {
        if (c == '_') c = ' ';
    }
    return out;
}

// words maps each folded heading word to its kind and first language, numbers maps folded number
// forms, and contents keeps the contents phrases in record order for is_contents_heading.
struct Tables {
    std::unordered_map<std::string, WordMeaning> words;
    std::unordered_map<std::string, NumberMeaning> numbers;
    std::vector<std::string> contents;

    // The first language to spell a word keeps it; another's number is kept beside it.
    void add_number(const std::string& word, int n, std::string_view code) {
        const auto [at, added] = numbers.emplace(word, NumberMeaning{n, code, 0});
        // emplace leaves an existing entry alone, so a different value is kept as other only while
        // other is still 0. A form added first as 3, then as 13, then as 23 keeps value 3 and
        // other 13; the 23 is dropped.
        if (!added && at->second.value != n && at->second.other == 0) at->second.other = n;
    }

    Tables() {
        for (const auto& lang : kLanguages) {
            const auto add = [&](std::string_view list, WordKind kind) {
                each_word(list, [&](std::string_view w) {
                    if (kind == WordKind::Contents) contents.push_back(phrase(w));
                    // emplace keeps the first kind and language of a word that several lists
                    // share, so record order decides; contents, by contrast, receives every
                    // contents word, duplicates included.
                    words.emplace(phrase(w), WordMeaning{kind, lang.code});
                });
            };
            add(lang.chapters, WordKind::Chapter);
            add(lang.parts, WordKind::Part);
            add(lang.units, WordKind::Unit);
            add(lang.ends, WordKind::End);
            add(lang.contents, WordKind::Contents);
            // Slot 0 is never read; n runs from 1 to 20, and an empty slot adds nothing because
            // each_word passes no word for it.
            for (int n = 1; n < static_cast<int>(lang.numbers.size()); ++n) {
                each_word(lang.numbers[static_cast<std::size_t>(n)], [&](std::string_view w) {
                    if (w.ends_with('*')) {
                        const std::string stem = fold(w.substr(0, w.size() - 1));
                        // A starred stem takes each ending in turn. Polish PIERWSZ* with endings Y
                        // A E gives PIERWSZY, PIERWSZA and PIERWSZE, all mapped to 1. A record
                        // with an empty endings list adds nothing for its starred forms.
                        each_word(lang.endings, [&](std::string_view e) {
                            add_number(stem + fold(e), n, lang.code);
                        });
                    } else {
                        add_number(fold(w), n, lang.code);
                    }
                });
            }
        }
    }
};

const Tables& tables() {
    // A function-local static is built on the first call of any lookup, and the language
    // guarantees that this happens only once even when threads race.
    static const Tables t;
    return t;
}

}  // namespace

std::span<const LanguageWords> heading_languages() { return kLanguages; }

std::optional<WordMeaning> heading_word(std::string_view folded) {
    const auto& t = tables();
    // Keys were stored folded, with blanks for '_', so callers must fold the word first or it will
    // not be found.
    const auto found = t.words.find(std::string(folded));
    if (found == t.words.end()) return std::nullopt;
    return found->second;
}

namespace {

std::optional<NumberMeaning> look_up_number_word(std::string_view folded) {
    const auto& t = tables();
    // The spell-out rules are asked even when the records hold the word, so that their reading can
    // be offered as the other number.
    const SpeltNumber spelt = spelt_number(number_key(folded));
    const auto found = t.numbers.find(std::string(folded));
    if (found != t.numbers.end()) {
        NumberMeaning meaning = found->second;
        // A record's value always wins; a differing spelt reading fills other only if the record
        // left it at 0. A form recorded as 3 that the rules read as 13 comes back as value 3,
        // other 13.
        for (const int other : {spelt.value, spelt.other}) {
            if (meaning.other == 0 && other > 0 && other != meaning.value) meaning.other = other;
        }
        return meaning;
    }
    // Any other language, and numbers past the records' twenty, from ICU's spell-out rules.
    if (spelt.value > 0) return NumberMeaning{spelt.value, {}, spelt.other};
    return std::nullopt;
}

}  // namespace

std::optional<NumberMeaning> number_word(std::string_view folded) {
    // Every word that may open a heading is asked, and prose repeats its words: the last answer
    // for each of two thousand hash slots is kept, so a word asked again costs no search.
    constexpr std::size_t kSlots = 2048;
    struct Slot {
        std::string word;
        bool used = false;
        std::optional<NumberMeaning> meaning;
    };
    // thread_local gives each thread its own 2048 slots, allocated on that thread's first call, so
    // the cache needs no locking.
    thread_local std::vector<Slot> slots(kSlots);
    Slot& slot = slots[std::hash<std::string_view>{}(folded) % kSlots];
    // Two words hashing to one slot evict each other; the stored word is compared before the
    // answer is reused, so a collision costs only a fresh lookup.
    if (!slot.used || slot.word != folded) {
        slot.word.assign(folded);
        // A miss is cached too, as an empty optional, and used marks the slot as filled.
        slot.meaning = look_up_number_word(folded);
        slot.used = true;
    }
    return slot.meaning;
}

bool is_end_matter(std::string_view folded_line) {
    // Notes, glossaries, indexes and appendices after the last chapter, in the records'
    // languages; '_' joins the words of a phrase.
    static constexpr std::string_view kEndMatter =
        "NOTES FOOTNOTES ENDNOTES GLOSSARY VOCABULARY INDEX APPENDIX TRANSCRIBER'S_NOTES "
        "TRANSCRIBER'S_NOTE TRANSCRIBERS_NOTES NOTES_ON_THE_TEXT ANMERKUNGEN FUSSNOTEN GLOSSAR "
        "WORTERVERZEICHNIS WORTERKLARUNGEN ANHANG GLOSSAIRE VOCABULAIRE APPENDICE ANNEXE NOTAS "
        "GLOSARIO VOCABULARIO APENDICE GLOSSARIO GLOSSARIO APENDICE NOTEN AANTEKENINGEN "
        "WOORDENLIJST NOTER ORDLISTA ORDLISTE VIITTEET SANASTO HUOMAUTUKSIA PRZYPISY SLOWNICZEK "
        "ПРИМЕЧАНИЯ СЛОВАРЬ NOTOJ VORTARO 注释 注釋 注";
    // Trailing stops and colons are dropped, so "NOTES." and "APPENDIX:" match.
    while (!folded_line.empty() && (folded_line.back() == '.' || folded_line.back() == ':')) {
        folded_line.remove_suffix(1);
    }
    // An empty line or one over 40 bytes matches nothing.
    if (folded_line.empty() || folded_line.size() > 40) return false;
    bool found = false;
    each_word(kEndMatter, [&](std::string_view w) {
        // Only phrases of the same length are compared byte by byte, so the whole line must be the
        // phrase, not merely start with it; a '_' in the phrase matches a blank in the line.
        if (found || w.size() != folded_line.size()) return;
        bool same = true;
        for (std::size_t k = 0; k < w.size() && same; ++k) {
            same = w[k] == folded_line[k] || (w[k] == '_' && folded_line[k] == ' ');
        }
        found = same;
    });
    return found;
}

bool is_last_word(std::string_view folded) {
    // What the spell-out rules lack: the last of a series, which has no number.
    static constexpr std::string_view kLast[] = {
        "LAST",    "FINAL", "DERNIER", "LETZTES", "LETZTE",    "ULTIMO",  "ULTIMA",
        "LAATSTE", "SISTA", "SIDSTE",  "SISTE",   "VIIMEINEN", "OSTATNI", "ПОСЛЕДНЯЯ"};
    for (std::string_view w : kLast) {
        // Exact comparison with folded forms; the caller must pass the word already folded.
        if (folded == w) return true;
    }
    return false;
}

bool is_contents_heading(std::string_view folded_line) {
    // Unlike is_end_matter, trailing blanks are stripped as well as stops and colons.
    while (!folded_line.empty() &&
           (folded_line.back() == '.' || folded_line.back() == ':' || folded_line.back() == ' ')) {
        folded_line.remove_suffix(1);
    }
    for (const auto& c : tables().contents) {
        // A longer line also counts when it starts with a phrase of at least 6 bytes followed by a
        // blank, within 60 bytes in all. INDICE (6 bytes) starts "INDICE DEI CAPITOLI", while
        // TABLE (5 bytes) matches only alone, so "TABLE 3" is refused.
        if (folded_line == c) return true;
        // "TABLE DES MATIERES DU PREMIER VOLUME", "INDICE DEI CAPITOLI"
        if (folded_line.starts_with(c) && folded_line.size() > c.size() &&
            folded_line[c.size()] == ' ' && c.size() >= 6 && folded_line.size() <= 60) {
            return true;
        }
    }
    return false;
}

// The characters of Chinese numerals, everyday and financial forms: digits 0 to 9 and the units.
struct ChineseNumeral {
    char32_t character;
    int digit;          // -1 for a unit
    std::int64_t unit;  // 0 for a digit
};
constexpr std::array<ChineseNumeral, 31> kChineseNumerals{{
    {U'〇', 0, 0},     {U'○', 0, 0},  // printed for the zero in numbers written digit by digit
    {U'零', 0, 0},     {U'一', 1, 0},     {U'壹', 1, 0},      {U'二', 2, 0},      {U'两', 2, 0},
    {U'兩', 2, 0},     {U'貳', 2, 0},     {U'三', 3, 0},      {U'參', 3, 0},      {U'四', 4, 0},
    {U'肆', 4, 0},     {U'五', 5, 0},     {U'伍', 5, 0},      {U'六', 6, 0},      {U'陸', 6, 0},
    {U'七', 7, 0},     {U'柒', 7, 0},     {U'八', 8, 0},      {U'捌', 8, 0},      {U'九', 9, 0},
    {U'玖', 9, 0},     {U'十', -1, 10},   {U'拾', -1, 10},    {U'百', -1, 100},   {U'佰', -1, 100},
    {U'千', -1, 1000}, {U'仟', -1, 1000}, {U'萬', -1, 10000}, {U'万', -1, 10000},
}};

int chinese_number(std::string_view utf8) {
    if (utf8.empty()) return 0;
    std::int64_t total = 0;
    std::int64_t section = 0;  // below 10000
    // -1 means no digit is waiting since the last unit or the start.
    std::int64_t digit = -1;
    bool any = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t c = next_code_point(utf8, i);
        const auto numeral =
            std::find_if(kChineseNumerals.begin(), kChineseNumerals.end(),
                         [c](const ChineseNumeral& n) { return n.character == c; });
        int d = numeral != kChineseNumerals.end() ? numeral->digit : -1;
        // ASCII and full-width digits count as well, overriding the table lookup, so digits may
        // mix with numerals.
        if (c >= U'0' && c <= U'9') d = static_cast<int>(c - U'0');
        if (c >= U'０' && c <= U'９') d = static_cast<int>(c - U'０');
        if (d >= 0) {
            // Digits written one after another ("一〇八", "108") read positionally.
            digit = digit >= 0 ? digit * 10 + d : d;
            // A run of digits written positionally is capped here, so digit * 10 cannot grow
            // without bound.
            if (digit > 1'000'000'000) return 0;
            any = true;
            continue;
        }
        const std::int64_t unit = numeral != kChineseNumerals.end() ? numeral->unit : 0;
        // Any other character, such as a letter or a frame mark, makes the whole text no number.
        if (unit == 0) return 0;
        any = true;
        if (unit == 10000) {
            // 萬 closes a section: everything so far, with any waiting digit, is multiplied by
            // 10000. 三萬五千 gives 3 × 10000, then 5 × 1000 in the new section, for 35000.
            total = (total + section + std::max<std::int64_t>(digit, 0)) * 10000;
            section = 0;
        } else {
            // A unit with no digit before it counts once: 十二 reads 1 × 10, then 2, giving 12.
            section += (digit < 0 ? 1 : digit) * unit;
        }
        digit = -1;
    }
    // A waiting digit is added as ones. 一百零八 gives 100 from 一百, then 零 and 八 run positionally into
    // 8, for 108. 〇 alone reaches 0 and returns 0, as does any value above a billion.
    const std::int64_t value = total + section + std::max<std::int64_t>(digit, 0);
    if (!any || value <= 0 || value > 1'000'000'000) return 0;
    return static_cast<int>(value);
}

// Languages as they name themselves, for `Language:` lines written in the book's own language.
constexpr std::pair<std::string_view, std::string_view> kNativeNames[] = {
    {"Deutsch", "de"},  {"Français", "fr"},  {"Español", "es"},    {"Castellano", "es"},
    {"Italiano", "it"}, {"Português", "pt"}, {"Nederlands", "nl"}, {"Polski", "pl"},
    {"Svenska", "sv"},  {"Dansk", "da"},     {"Norsk", "no"},      {"Suomi", "fi"},
    {"Русский", "ru"},  {"中文", "zh"},      {"汉语", "zh"},       {"漢語", "zh"},
    {"日本語", "ja"},   {"Ελληνικά", "el"},  {"Magyar", "hu"},     {"Latina", "la"},
    {"Čeština", "cs"},  {"Català", "ca"},    {"Cymraeg", "cy"},
};

std::string_view language_code(std::string_view name) {
    // Both sides are folded, so "french", "FRENCH" and "fr" all give fr. The records are tried
    // before the native names, and a native name may give a code with no record of its own, such
    // as el; an empty view means unknown.
    const std::string folded = fold(name);
    for (const auto& lang : kLanguages) {
        if (folded == fold(lang.name) || folded == fold(lang.code)) return lang.code;
    }
    for (const auto& [native, code] : kNativeNames) {
        if (folded == fold(native)) return code;
    }
    return {};
}

}  // namespace bookloom
