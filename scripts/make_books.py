#!/usr/bin/python3
"""Writes seeded test books for whole-book mode, each with a truth file the checker reads.

usage: make_books.py --seed N --out DIR [--count K] [--kind K,...] [--language L,...]
                     [--feature F,...]

The same seed always gives the same books; the filters keep the first K books that match,
numbered as without them, so that book_0042 of a seed is always the same book. Each book is
DIR/book_NNNN.txt (UTF-8, LF) beside DIR/book_NNNN.json:

  file, seed, kind (how its chapters are headed: digits, roman, cardinal, ordinal, bare,
    invented, letters, parts, titles, titles-contents), language (ISO 639-1 of the prose and
    headings),
  features (what else it holds: marks, wrapped, centred, italic, last-chapter, contents-front,
    contents-end, contents-misspelt, end-matter, in-text-mention, numbered-list,
    title-numeral, part-names, titles-title-case, contents-unheaded, zero-digit, journal),
  natural_answer (how many lines below its number line a chapter's name stands; 0 when the
    name is on the same line or chapters have no names),
  chapters: [{line, heading, name, number, part, first_text, last_text}] in reading order:
    line is 1-based, heading the heading line trimmed (the first line of a wrapped heading),
    name the line trimmed that the natural answer points at ("" for answer 0), part the index
    into parts or null, first_text / last_text the first and last prose line of the chapter,
    found nowhere else in the book,
  parts: [{line, heading}],
  not_chapters: [{line, text, why}]: lines a reader does not take for headings (contents
    entries, end matter, decoys), to help read a failure.

Headings and prose are in 33 languages and words of none; number words come from the CLDR
spell-out rules through ICU (Debian's python3-icu). Each book is one a reader splits without
doubt: the generator describes books, it does not set traps.
"""
import argparse
import collections
import json
import pathlib
import random
import sys

try:
    import icu
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's modules
    sys.path.append("/usr/lib/python3/dist-packages")
    import icu

Language = collections.namedtuple("Language", [
    "locale",       # for ICU; None where ICU has no spell-out rules
    "chapter",      # the chapter word before (or after) a numeral
    "chapter_ord",  # the chapter word an ordinal goes with
    "part",         # the part word with a numeral
    "part_ord",     # the part word with an ordinal
    "ordinal",      # where the ordinal stands: before, after, after-the (Chapter the First);
                    # None: the language gets no spelt ordinals
    "ord_rules",    # ICU rule sets of the ordinal for chapters and for parts (their genders)
    "cardinal",     # whether "CHAPTER TWENTY-ONE" is a usual heading
    "numeral",      # where a numeral stands: before (1. FEJEZET) or after (CHAPTER 1)
    "contents",     # the contents list's heading
    "end_matter",   # headings of end matter (notes, glossary...)
    "words",        # the prose is made of these
])


def lang(locale, chapter, part, ordinal, ord_rules, cardinal, numeral, contents, end_matter,
         words, chapter_ord=None, part_ord=None):
    return Language(locale, chapter, chapter_ord or chapter, part, part_ord or part, ordinal,
                    ord_rules, cardinal, numeral, contents, end_matter, words.split())


O = "%spellout-ordinal"
OM, OF, ON = O + "-masculine", O + "-feminine", O + "-neuter"
LANGUAGES = {
    "en": lang("en", "Chapter", "Part", "after-the", (O, O), True, "after", "Contents",
               ["Notes", "Footnotes", "Glossary", "Vocabulary"],
               "the house road river was and went old man woman night morning she he they "
               "saw into over under long dark small green door window heard said across"),
    "de": lang("de", "Kapitel", "Teil", "before", (O + "-s", O + "-r"), True, "after",
               "Inhalt", ["Anmerkungen", "Glossar", "Fußnoten"],
               "der die das und ging haus weg fluss alte mann frau nacht morgen sie er sah "
               "in über unter lange dunkle kleine grüne tür fenster hörte sagte feld"),
    "fr": lang("fr", "Chapitre", "Partie", "after", (OM, OF), True, "after",
               "Table des matières", ["Notes", "Glossaire"],
               "le la les et maison chemin rivière vieux homme femme nuit matin elle il vit "
               "dans sur sous longue sombre petite verte porte fenêtre entendit dit champ"),
    "es": lang("es", "Capítulo", "Parte", "after", (OM, OF), True, "after", "Índice",
               ["Notas", "Glosario"],
               "el la los y casa camino río viejo hombre mujer noche mañana ella él vio en "
               "sobre bajo larga oscura pequeña verde puerta ventana oyó dijo campo fue"),
    "it": lang("it", "Capitolo", "Parte", "after", (OM, OF), True, "after", "Indice",
               ["Note", "Glossario"],
               "il la le e casa strada fiume vecchio uomo donna notte mattina lei lui vide "
               "in sopra sotto lunga scura piccola verde porta finestra udì disse campo"),
    "pt": lang("pt", "Capítulo", "Parte", "after", (OM, OF), True, "after", "Índice",
               ["Notas", "Glossário"],
               "o a os e casa caminho rio velho homem mulher noite manhã ela ele viu em "
               "sobre sob longa escura pequena verde porta janela ouviu disse campo foi"),
    "nl": lang("nl", "Hoofdstuk", "Deel", "before", (O, O), True, "after", "Inhoud",
               ["Noten", "Woordenlijst"],
               "de het een en huis weg rivier oude man vrouw nacht morgen zij hij zag in "
               "over onder lange donkere kleine groene deur venster hoorde zei veld ging"),
    "sv": lang("sv", "Kapitel", "Del", "before", (ON, ON), False, "after", "Innehåll",
               ["Noter", "Ordlista"],
               "den det en och hus väg flod gamla man kvinna natt morgon hon han såg i över "
               "under långa mörka lilla gröna dörr fönster hörde sade fält gick",
               chapter_ord="Kapitlet", part_ord="Delen"),
    "da": lang("da", "Kapitel", "Del", "before", (O + "-common", O + "-common"), False,
               "after", "Indhold", ["Noter", "Ordliste"],
               "den det en og hus vej flod gamle mand kvinde nat morgen hun han så i over "
               "under lange mørke lille grønne dør vindue hørte sagde mark gik"),
    "nb": lang("nb", "Kapittel", "Del", "before", (ON, OM), False, "after", "Innhold",
               ["Noter", "Ordliste"],
               "den det en og hus vei elv gamle mann kvinne natt morgen hun han så i over "
               "under lange mørke lille grønne dør vindu hørte sa jorde gikk"),
    "fi": lang("fi", "Luku", "Osa", "before", (O, O), False, "before", "Sisällys",
               ["Viitteet", "Sanasto"],
               "talo tie joki vanha mies nainen yö aamu hän he näki sisään yli alla pitkä "
               "tumma pieni vihreä ovi ikkuna kuuli sanoi pelto meni ja sitten"),
    "hu": lang("hu", "Fejezet", "Rész", "before", (O, O), False, "before", "Tartalomjegyzék",
               ["Jegyzetek", "Szójegyzék"],
               "a az és ház út folyó öreg ember asszony éjjel reggel ő látta be át alatt "
               "hosszú sötét kicsi zöld ajtó ablak hallotta mondta mező ment"),
    "pl": lang("pl", "Rozdział", "Część", None, None, True, "after", "Spis treści",
               ["Przypisy", "Słowniczek"],
               "i w na dom droga rzeka stary człowiek kobieta noc rano ona on widział nad "
               "pod długa ciemna mała zielona drzwi okno słyszał powiedział pole szedł"),
    "cs": lang("cs", "Kapitola", "Část", None, None, True, "after", "Obsah",
               ["Poznámky", "Slovníček"],
               "a v na dům cesta řeka starý muž žena noc ráno ona on viděl nad pod dlouhá "
               "tmavá malá zelená dveře okno slyšel řekl pole šel"),
    "sk": lang("sk", "Kapitola", "Časť", None, None, True, "after", "Obsah",
               ["Poznámky", "Slovník"],
               "a v na dom cesta rieka starý muž žena noc ráno ona on videl nad pod dlhá "
               "tmavá malá zelená dvere okno počul povedal pole išiel"),
    "ru": lang("ru", "Глава", "Часть", "after", (OF, OF), False, "after", "Оглавление",
               ["Примечания", "Словарь"],
               "и в на дом дорога река старый человек женщина ночь утро она он видел над "
               "под длинная тёмная маленькая зелёная дверь окно слышал сказал поле шёл"),
    "uk": lang("uk", "Розділ", "Частина", None, None, False, "after", "Зміст",
               ["Примітки", "Словник"],
               "і в на дім дорога річка старий чоловік жінка ніч ранок вона він бачив над "
               "під довга темна маленька зелена двері вікно чув сказав поле йшов"),
    "el": lang("el", "Κεφάλαιο", "Μέρος", "after", (ON, ON), False, "after", "Περιεχόμενα",
               ["Σημειώσεις", "Γλωσσάρι"],
               "και το η σπίτι δρόμος ποτάμι γέρος άντρας γυναίκα νύχτα πρωί αυτή αυτός "
               "είδε στο πάνω κάτω μακριά σκοτεινή μικρή πράσινη πόρτα παράθυρο άκουσε είπε"),
    "tr": lang("tr", "Bölüm", "Kısım", "before", (O, O), False, "before", "İçindekiler",
               ["Notlar", "Sözlük"],
               "ve bir ev yol nehir yaşlı adam kadın gece sabah o onlar gördü içine üstünde "
               "altında uzun karanlık küçük yeşil kapı pencere duydu dedi tarla gitti"),
    "ro": lang("ro", "Capitolul", "Partea", None, None, True, "after", "Cuprins",
               ["Note", "Glosar"],
               "și în pe casa drumul râul bătrân omul femeia noaptea dimineața ea el văzu "
               "peste sub lungă întunecată mică verde ușa fereastra auzi spuse câmpul merse"),
    "hr": lang("hr", "Poglavlje", "Dio", "before", (ON, OM), True, "after", "Sadržaj",
               ["Bilješke", "Rječnik"],
               "i u na kuća cesta rijeka stari čovjek žena noć jutro ona on vidio nad pod "
               "duga tamna mala zelena vrata prozor čuo rekao polje išao"),
    "sl": lang("sl", "Poglavje", "Del", None, None, True, "after", "Vsebina",
               ["Opombe", "Slovar"],
               "in v na hiša cesta reka stari mož žena noč jutro ona on videl nad pod dolga "
               "temna majhna zelena vrata okno slišal rekel polje šel"),
    "et": lang("et", "Peatükk", "Osa", None, None, False, "before", "Sisukord",
               ["Märkused", "Sõnastik"],
               "ja maja tee jõgi vana mees naine öö hommik tema nad nägi sisse üle all pikk "
               "tume väike roheline uks aken kuulis ütles põld läks siis"),
    "lt": lang("lt", "Skyrius", "Dalis", None, None, False, "before", "Turinys",
               ["Pastabos", "Žodynėlis"],
               "ir į ant namas kelias upė senas vyras moteris naktis rytas ji jis matė virš "
               "po ilga tamsi maža žalia durys langas girdėjo tarė laukas ėjo"),
    "lv": lang("lv", "Nodaļa", "Daļa", None, None, False, "before", "Saturs",
               ["Piezīmes", "Vārdnīca"],
               "un uz māja ceļš upe vecais vīrs sieviete nakts rīts viņa viņš redzēja virs "
               "zem gara tumša maza zaļa durvis logs dzirdēja teica lauks gāja"),
    "is": lang("is", "Kafli", "Hluti", None, None, False, "after", "Efnisyfirlit",
               ["Athugasemdir", "Orðasafn"],
               "og í á hús vegur gamall maður kona nótt morgunn hún hann sá yfir undir löng "
               "dimm lítil græn dyr gluggi heyrði sagði völlur fór"),
    "ca": lang("ca", "Capítol", "Part", "after", (OM, OF), True, "after", "Índex",
               ["Notes", "Glossari"],
               "el la els i casa camí riu vell home dona nit matí ella ell veié dins sobre "
               "sota llarga fosca petita verda porta finestra sentí digué camp anà"),
    "eo": lang("eo", "Ĉapitro", "Parto", "before", (O, O), True, "after", "Enhavo",
               ["Notoj", "Vortaro"],
               "la kaj en domo vojo rivero maljuna viro virino nokto mateno ŝi li vidis "
               "super sub longa malhela malgranda verda pordo fenestro aŭdis diris kampo"),
    "id": lang("id", "Bab", "Bagian", "after", (O, O), True, "after", "Daftar Isi",
               ["Catatan", "Glosarium"],
               "dan di ke rumah jalan sungai tua lelaki perempuan malam pagi dia mereka "
               "melihat atas bawah panjang gelap kecil hijau pintu jendela mendengar berkata"),
    "la": lang(None, "Caput", "Pars", None, None, False, "after", "Index", ["Notae"],
               "et in sub domus via flumen senex vir femina nox mane ea is vidit super longa "
               "obscura parva viridis porta fenestra audivit dixit ager ivit"),
    "sq": lang("sq", "Kapitulli", "Pjesa", None, None, True, "after", "Përmbajtja",
               ["Shënime", "Fjalorth"],
               "dhe në mbi shtëpia rruga lumi plak burri gruaja nata mëngjesi ajo ai pa nën "
               "gjatë errët vogël gjelbër dera dritarja dëgjoi tha fusha shkoi"),
    "zh": lang("zh", "章", "部", None, None, True, None, "目录", ["注释"],
               "房子 道路 河流 老人 女人 夜晚 早晨 她 他 看见 走进 上面 下面 长长的 黑暗的 "
               "小小的 绿色的 门 窗户 听见 说 田野 走了 然后"),
    "ja": lang("ja", "章", "部", None, None, True, None, "目次", ["注"],
               "家 道 川 老人 女 夜 朝 彼女 彼 見た 入った 上 下 長い 暗い 小さな 緑の 戸 "
               "窓 聞いた 言った 野原 行った そして"),
}
CJK = ("zh", "ja")
# Letters, the last followed by a long journal without headings that belongs to it.
LETTER = {"en": "Letter", "de": "Brief", "fr": "Lettre", "es": "Carta", "it": "Lettera",
          "pt": "Carta", "nl": "Brief", "sv": "Brev", "da": "Brev", "nb": "Brev", "fi": "Kirje",
          "hu": "Levél", "pl": "List", "cs": "Dopis", "ru": "Письмо", "uk": "Лист",
          "tr": "Mektup", "hr": "Pismo", "et": "Kiri", "lt": "Laiškas", "eo": "Letero",
          "id": "Surat", "la": "Epistula"}
INVENTED = ["ZORBLAT", "KREMPEL", "VASHTU", "MORGAX", "TALISK", "QUOBBE", "FENDRIL", "STYKKE"]
MARKS = ["*", "(*)", " [1]", "†"]
LAST_CHAPTER = ["Chapter the Last", "Last Chapter"]

_formatters = {}


def spell(locale, rule_set, n):
    if (locale, rule_set) not in _formatters:
        _formatters[locale, rule_set] = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT,
                                                                  icu.Locale(locale))
    # ICU marks the joints of compounds with soft hyphens; printed books have none.
    return _formatters[locale, rule_set].format(n, rule_set).replace("\u00ad", "")


def upper(text, locale):
    """Capitals as the language writes them (Turkish İ, Greek without accents)."""
    return str(icu.UnicodeString(text).toUpper(icu.Locale(locale or "en")))


def title_case(text, locale):
    """Each word's first letter in capitals ("the" aside, as in Chapter the First)."""
    return " ".join(w if w == "the" else upper(w[:1], locale) + w[1:] for w in text.split(" "))


def roman(n):
    out = ""
    for value, letters in ((1000, "M"), (900, "CM"), (500, "D"), (400, "CD"), (100, "C"),
                           (90, "XC"), (50, "L"), (40, "XL"), (10, "X"), (9, "IX"), (5, "V"),
                           (4, "IV"), (1, "I")):
        while n >= value:
            out += letters
            n -= value
    return out


class Book:
    """One book being written: its lines and what the checker must find in them."""

    def __init__(self, rng, code):
        self.rng = rng
        self.code = code
        self.lang = LANGUAGES[code]
        self.locale = self.lang.locale
        self.cjk = code in CJK
        self.lines = []
        self.chapters = []
        self.parts = []
        self.not_chapters = []
        self.features = set()
        self.used = set()

    def sentence(self, inserted=None):
        while True:
            n = self.rng.randint(6, 13)
            words = [self.rng.choice(self.lang.words) for _ in range(n)]
            if inserted:
                at = self.rng.randint(1, n - 1)
                words[at:at] = inserted
            if self.cjk:
                text = "".join(words) + "。"
            else:
                text = " ".join(words)
                text = upper(text[0], self.locale) + text[1:] + self.rng.choice(".....!?")
            if text not in self.used:
                self.used.add(text)
                return text

    def paragraph(self, inserted=None, lead=None):
        """Adds a paragraph wrapped as printed books are; returns its lines."""
        count = self.rng.randint(2, 5)
        sentences = [self.sentence() for _ in range(count)]
        if inserted:
            sentences[self.rng.randrange(count)] = self.sentence(inserted)
        if lead:
            sentences[0] = lead + sentences[0]
        width, sep = (34, "") if self.cjk else (70, " ")
        out, line = [], ""
        for token in (sentences if self.cjk else " ".join(sentences).split(" ")):
            if line and len(line) + len(sep) + len(token) > width:
                out.append(line)
                line = token
            else:
                line = line + sep + token if line else token
        out.append(line)
        self.lines.extend(out)
        self.lines.append("")
        return out

    def blank(self, n):
        self.lines.extend([""] * n)

    def add(self, text, why=None):
        """Adds a line; returns its 1-based number."""
        self.lines.append(text)
        if why:
            self.not_chapters.append({"line": len(self.lines), "text": text.strip(), "why": why})
        return len(self.lines)

    def name(self, words=None):
        picked = self.rng.sample(self.lang.words, words or self.rng.randint(2, 4))
        if self.cjk:
            return "".join(picked)
        text = " ".join(picked)
        return upper(text[0], self.locale) + text[1:]

    def unique_names(self, count, words=None):
        names, seen = [], set()
        while len(names) < count:
            text = self.name(words)
            if upper(text, self.locale) not in seen:
                seen.add(upper(text, self.locale))
                names.append(text)
        return names


class Family:
    """How the chapters of one book are headed."""

    def __init__(self, book, style, word, case, num_before):
        self.book = book
        self.style = style  # digits, roman, cardinal, ordinal, digit-wise (Chinese)
        self.word = word  # None: the numeral stands alone
        self.case = case
        self.num_before = num_before

    def heading(self, n):
        b = self.book
        if b.cjk:
            if self.style == "digit-wise":  # 第一○回: one sign per digit, ○ for the zero
                number = "".join("○一二三四五六七八九"[int(d)] for d in str(n))
            elif self.style == "cardinal":
                number = spell(b.locale, "%spellout-cardinal", n)
            else:
                number = str(n)
            return "第" + number + self.word
        if self.style == "ordinal":
            ordinal = spell(b.locale, b.lang.ord_rules[0], n)
            if b.lang.ordinal == "after-the":
                return self.case(f"{self.word} the {ordinal}")
            if b.lang.ordinal == "before":
                return self.case(f"{ordinal} {self.word}")
            return self.case(f"{self.word} {ordinal}")
        if self.style == "cardinal":
            number = spell(b.locale, "%spellout-numbering", n)
        else:
            number = str(n) if self.style == "digits" else roman(n)
        if self.word is None:
            return number
        if self.num_before:
            return self.case(f"{number}. {self.word}")
        return self.case(f"{self.word} {number}")


def choose_kind(rng, code):
    lang = LANGUAGES[code]
    kinds = ["digits", "roman", "bare", "invented", "parts", "titles"]
    if lang.cardinal:
        kinds.append("cardinal")
    if lang.ordinal:
        kinds += ["ordinal", "ordinal"]
    if code in LETTER:
        kinds.append("letters")
    if code in CJK:
        kinds = ["digits", "cardinal", "cardinal", "parts"]
    return rng.choice(kinds)


def journal_dates(rng, locale, count):
    """Dates in the language's own words, a few days apart: 3. Mai, 5. Mai..."""
    where = icu.Locale(locale or "en")
    pattern = icu.DateTimePatternGenerator.createInstance(where).getBestPattern("dMMMM")
    form = icu.SimpleDateFormat(pattern, where)
    day = icu.Calendar.createInstance(where)
    day.set(1890, rng.randrange(12), rng.randint(1, 28))
    dates = []
    for _ in range(count):
        dates.append(form.format(day.getTime()))
        day.add(icu.Calendar.DATE, rng.randint(1, 4))
    return dates


def write_book(rng, index, seed, keep=lambda code, kind: True):
    """The text and truth of one book; None when keep(language, kind) refuses it."""
    code = rng.choice(sorted(LANGUAGES))
    kind = choose_kind(rng, code)
    if not keep(code, kind):
        return None
    book = Book(rng, code)
    lang, locale, cjk = book.lang, book.locale, book.cjk
    count = rng.randint(20, 60)
    # Chapters of a few paragraphs each, of much the same length: evenly spread.
    low = rng.randint(3, 6)
    paras = (low, low + rng.randint(2, 4))

    titles = kind == "titles"
    answer = 0 if titles else rng.choice([0, 0, 1, 2])
    names_on_line = answer == 0 and not titles and rng.random() < 0.6

    # Title page, with a lone numeral sometimes (a volume number).
    book.blank(2)
    book.add(upper(book.name(3), locale))
    book.blank(1)
    book.add(book.name(2))
    if kind != "bare" and not cjk and rng.random() < 0.4:
        book.blank(1)
        book.add(rng.choice(["I", "1", "II"]), "title page numeral")
        book.features.add("title-numeral")
    book.blank(3)
    for _ in range(rng.randint(1, 3)):
        book.paragraph()
    book.blank(2)

    # The heading family.
    capitals = rng.random() < 0.5
    if capitals:
        case = lambda t: upper(t, locale)  # noqa: E731
    elif code == "en":
        case = lambda t: title_case(t, locale)  # noqa: E731
    else:  # Einundzwanzigstes Kapitel, Chapitre vingt-deuxième
        case = lambda t: upper(t[:1], locale) + t[1:]  # noqa: E731
    if kind == "parts" and not cjk:
        style = rng.choice(["digits", "roman", "roman"] + (["cardinal"] if lang.cardinal else []))
    elif kind in ("bare", "invented", "letters"):
        style = rng.choice(["digits", "roman"])
        if kind == "invented" and lang.ordinal in ("before", "after") and rng.random() < 0.4:
            style = "ordinal"  # FØRSTE STYKKE: an ordinal before a word of no record
    elif kind == "parts":
        style = rng.choice(["digits", "cardinal"])
    else:
        style = kind
    if code == "zh" and style == "cardinal" and rng.random() < 0.3:
        style = "digit-wise"
        book.features.add("zero-digit")
    word = lang.chapter_ord if style == "ordinal" else lang.chapter
    if cjk:
        word = rng.choice(["章", "回"]) if code == "zh" else "章"
    if kind == "invented":
        word = rng.choice(INVENTED)
        case = lambda t: upper(t, locale)  # noqa: E731
    if kind == "bare":
        word = None
    if kind == "letters":
        word = LETTER[code]
    family = Family(book, style, word, case, lang.numeral == "before" and kind != "invented")

    names = book.unique_names(count, rng.randint(2, 4) if titles else None)
    title_case_titles = titles and rng.random() < 0.3
    if titles:
        names = [title_case(n.lower(), locale) if title_case_titles else upper(n, locale)
                 for n in names]
        if title_case_titles:
            book.features.add("titles-title-case")
    separator = "　" if cjk else rng.choice([". ", " -- ", ": ", ". "])
    names_upper = not cjk and rng.random() < 0.5
    centred = not cjk and rng.random() < 0.2
    italic = (not cjk and kind in ("ordinal", "cardinal", "invented") and not names_on_line
              and rng.random() < 0.3)
    last_chapter = code == "en" and style == "ordinal" and rng.random() < 0.5
    period = not names_on_line and not italic and not cjk and rng.random() < 0.4  # XII.

    # Parts over chapters.
    part_count = rng.randint(2, 5) if kind == "parts" or (titles and rng.random() < 0.3) else 0
    part_starts = [0] + sorted(rng.sample(range(1, count), part_count - 1)) if part_count else []
    restart = rng.random() < 0.5
    part_style = rng.choice(["roman", "ordinal"]) if lang.ordinal else "roman"
    part_names = part_count and not cjk and rng.random() < 0.3
    part_titles = book.unique_names(part_count, 2) if part_names else []

    def part_heading(p):
        if cjk:
            return "第" + spell(locale, "%spellout-cardinal", p) + "部"
        if part_style == "ordinal":
            ordinal = spell(locale, lang.ord_rules[1], p)
            if lang.ordinal == "after-the":
                text = f"{lang.part_ord} the {ordinal}"
            elif lang.ordinal == "before":
                text = f"{ordinal} {lang.part_ord}"
            else:
                text = f"{lang.part_ord} {ordinal}"
        else:
            text = (f"{roman(p)}. {lang.part}" if lang.numeral == "before"
                    else f"{lang.part} {roman(p)}")
        if part_names:
            text += ". " + part_titles[p - 1]
        return upper(text, locale)

    # The number and full heading line of each chapter, before any is written.
    numbers, part_of = [], []
    number, part = 0, -1
    for k in range(count):
        if part_count and part + 1 < part_count and part_starts[part + 1] == k:
            part += 1
            number = 0 if restart else number
        number += 1
        numbers.append(number)
        part_of.append(part if part_count else None)

    marked = (set(rng.sample(range(count), rng.randint(1, 3)))
              if not titles and not cjk and rng.random() < 0.3 else set())
    wrapped = (set(rng.sample(range(count), rng.randint(1, 3)))
               if names_on_line and not cjk and rng.random() < 0.35 else set())

    def heading_lines(k):
        if titles:
            return [names[k]]
        if last_chapter and k == count - 1:
            book.features.add("last-chapter")
            text = upper(rng.choice(LAST_CHAPTER), locale) if capitals else rng.choice(LAST_CHAPTER)
        else:
            text = family.heading(numbers[k])
        if period:
            text += "."
        if k in marked:
            text += rng.choice(MARKS)
            book.features.add("marks")
        if names_on_line:
            text += separator + (upper(names[k], locale) if names_upper else names[k])
        if italic:
            text = f"_{text}._"
            book.features.add("italic")
        if k in wrapped:
            # A long name breaks after a comma; the next line goes on with it.
            book.features.add("wrapped")
            return [text + ", " + book.name(3).lower() + ",", book.name(3).lower()]
        return [text]

    headings = [heading_lines(k) for k in range(count)]

    def centre(text):
        return " " * max(0, (70 - len(text)) // 2) + text if centred else text

    # Contents list.
    contents = None
    if titles:
        contents = rng.choice([None, None, "front", "front", "end"])
    elif rng.random() < 0.25:
        contents = "front"
    misspelt = None

    def write_contents(where):
        nonlocal misspelt
        book.blank(3)
        if titles and rng.random() < 0.25:
            book.features.add("contents-unheaded")  # a list known by its shape alone
        else:
            book.add(centre(upper(lang.contents, locale)), "contents")
            book.blank(1)
        if titles:
            # The list writes the titles as they stand or in title case, the same way throughout.
            as_is = rng.random() < 0.5
            entries = [n if as_is else title_case(n.lower(), locale) for n in names]
        else:
            entries = [family.heading(numbers[k]) + ("　" if cjk else ". ") + names[k]
                       for k in range(count)]
        if titles and rng.random() < 0.5:
            k = rng.randrange(count)
            entry = entries[k]
            at = rng.randrange(2, len(entry) - 1)
            if entry[at].isalpha() and entry[at - 1].isalpha() and entry[at + 1].isalpha():
                entries[k] = entry[:at] + entry[at + 1:]  # a letter dropped, as in Couterparts
                misspelt = k
                book.features.add("contents-misspelt")
        for entry in entries:
            book.add(entry, "contents")
        book.features.add("contents-" + where)
        book.blank(3)

    if contents == "front":
        write_contents("front")

    # Decoys inside the chapters.
    listed = (set(rng.sample(range(count), rng.randint(1, 2)))
              if not (kind == "bare" and style == "digits") and not titles
              and rng.random() < 0.35 else set())
    mentioned = rng.randrange(count) if not titles and not cjk and rng.random() < 0.4 else None

    for k in range(count):
        if part_count and part_starts[part_of[k]] == k:
            book.blank(4)
            text = part_heading(part_of[k] + 1)
            line = book.add(centre(text))
            book.parts.append({"line": line, "heading": text})
            book.blank(2)
            if part_names:
                book.features.add("part-names")
        book.blank(4 if titles else 3)
        line = book.add(centre(headings[k][0]))
        for more in headings[k][1:]:
            book.add(centre(more))
        name = ""
        if answer:
            book.blank(answer - 1)
            book.add(centre(names[k]))
            name = names[k]
        book.blank(2 if titles else 1)
        prose = []
        for p in range(rng.randint(*paras)):
            inserted = None
            if mentioned == k and p == 1:
                inserted = [lang.chapter.lower(), str(rng.randint(2, count))]
                book.features.add("in-text-mention")
            prose += book.paragraph(inserted)
            if k in listed and p == 1:
                # Rules or steps: one line each, or a paragraph each with a blank between.
                spaced = rng.random() < 0.5
                for item in range(1, rng.randint(4, 9 if spaced else 7)):
                    book.add(f"{item}. {book.sentence()}", "numbered list")
                    if spaced:
                        book.paragraph()
                book.blank(1)
                book.features.add("numbered-list")
        if kind == "letters" and k == count - 1:
            # The journal: long, dated paragraphs with no heading, in the last letter.
            for date in journal_dates(rng, locale, rng.randint(count, 2 * count)):
                prose += book.paragraph(lead=date.rstrip(".") + ". — ")
            book.features.add("journal")
        if k in marked:
            mark = "[1]" if "[1]" in headings[k][0] else "*"
            prose.append(book.lines[book.add(f"{mark} {book.sentence()}") - 1])
            book.blank(1)
        book.chapters.append({"line": line, "heading": headings[k][0].strip(), "name": name,
                              "number": numbers[k], "part": part_of[k],
                              "first_text": prose, "last_text": prose})

    # End matter, which is no chapter.
    if rng.random() < 0.5:
        book.blank(4)
        book.add(centre(upper(rng.choice(lang.end_matter), locale)), "end matter")
        book.blank(1)
        for item in range(1, rng.randint(3, 6)):
            book.add(f"{item}. {book.sentence()}")
        book.blank(1)
        book.features.add("end-matter")
    if contents == "end":
        write_contents("end")

    # The probes: the first and the last prose line of each chapter that no other line repeats.
    seen = collections.Counter(line.strip() for line in book.lines)
    for c in book.chapters:
        unique = [line for line in c["first_text"] if seen[line.strip()] == 1]
        c["first_text"], c["last_text"] = unique[0], unique[-1]
    if centred:
        book.features.add("centred")

    truth = {
        "file": f"book_{index:04d}.txt",
        "seed": seed,
        "kind": kind + ("-contents" if titles and contents else ""),
        "language": code,
        "features": sorted(book.features),
        "natural_answer": answer,
        "chapters": book.chapters,
        "parts": book.parts,
        "not_chapters": book.not_chapters,
    }
    if misspelt is not None:
        truth["misspelt_entry"] = misspelt + 1
    return "\n".join(book.lines) + "\n", truth


def check_truth(text, truth):
    """The truth must describe the text it was written with; a slip here is the generator's."""
    lines = text.split("\n")
    answer = truth["natural_answer"]
    for c in truth["chapters"]:
        assert lines[c["line"] - 1].strip() == c["heading"], c
        assert not answer or lines[c["line"] - 1 + answer].strip() == c["name"], c
        assert answer or c["name"] == "", c
        assert all(lines[c["line"] - 1 + d].strip() == "" for d in range(1, answer)), c
    for p in truth["parts"]:
        assert lines[p["line"] - 1].strip() == p["heading"], p
    starts = [c["line"] for c in truth["chapters"]]
    assert starts == sorted(starts) and len(set(starts)) == len(starts)
    assert 20 <= len(starts) <= 60


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=50)
    parser.add_argument("--kind", help="only books of these kinds (comma-separated)")
    parser.add_argument("--language", help="only books in these languages (comma-separated)")
    parser.add_argument("--feature", help="only books with one of these features")
    args = parser.parse_args()
    wanted = {name: set(value.split(",")) for name, value in
              (("kind", args.kind), ("language", args.language), ("features", args.feature))
              if value}
    if args.language and not wanted["language"] <= set(LANGUAGES):
        parser.error(f"languages: {', '.join(sorted(LANGUAGES))}")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    written = 0

    def keep(code, kind):
        return (code in wanted.get("language", [code]) and
                any(k.startswith(kind) for k in wanted.get("kind", [kind])))

    for index in range(1, max(args.count, 5000) + 1):  # some filters match no book at all
        if written == args.count:
            break
        # A generator per book: book 7 of a seed is the same whatever --count or filter.
        rng = random.Random(f"{args.seed}/{index}")
        made = write_book(rng, index, args.seed, keep)
        if made is None:
            continue
        text, truth = made
        check_truth(text, truth)
        if any(not set(truth[k] if k == "features" else [truth[k]]) & v
               for k, v in wanted.items()):
            continue
        (out / truth["file"]).write_text(text, encoding="utf-8")
        (out / truth["file"].replace(".txt", ".json")).write_text(
            json.dumps(truth, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
        written += 1
    print(f"{written} books in {out}")


if __name__ == "__main__":
    main()
