#!/usr/bin/python3
"""Writes seeded test books for whole-book mode, each with a truth file the checker reads.

usage: make_books.py --seed N --out DIR [--count K]

The same seed always gives the same books. Each book is DIR/book_NNNN.txt (UTF-8, LF) beside
DIR/book_NNNN.json:

  file, seed, kind, language (ISO 639-1 of the prose; headings of kind "invented" use a word of
  no language), features (what else the book holds: marks, wraps, contents, decoys...),
  natural_answer (how many lines below its number line a chapter's name stands, 0 on the same
  line or when chapters have no names),
  chapters: [{line, heading, name, number, part, first_text, last_text}] in reading order, where
    line is 1-based, heading the heading line trimmed (the first line of a wrapped heading),
    name the name line the natural answer points at ("" for answer 0), part the index into
    parts or null, first_text / last_text a prose line that only this chapter holds,
  parts: [{line, heading}],
  not_chapters: [{line, text, why}] lines a reader does not take for headings (contents entries,
    end matter, decoys), for the reader of a failure.

Number words come from the CLDR spell-out rules through ICU (Debian python3-icu). The books
describe what a reader can split without doubt; they are not traps.
"""
import argparse
import json
import pathlib
import random
import sys

try:
    import icu
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's modules
    sys.path.append("/usr/lib/python3/dist-packages")
    import icu

# code: (ICU locale or None, chapter word, part word, ordinal placement, ordinal rule set for
#        chapters, for parts, contents word, end matter words, numeral placement, prose words)
# ordinal placement: "before" (ERSTES KAPITEL), "after" (CHAPITRE PREMIER) or None (no words).
# numeral placement: "before" (1. FEJEZET) or "after" (CHAPTER 1).
LANGUAGES = {
    "en": ("en", "Chapter", "Part", "after-the", "%spellout-ordinal", "%spellout-ordinal",
           "Contents", ["Notes", "Footnotes", "Glossary"], "after",
           "the house road river was and went old man woman night morning she he they saw "
           "into over under long dark small green door window heard said across field"),
    "de": ("de", "Kapitel", "Teil", "before", "%spellout-ordinal-s", "%spellout-ordinal-r",
           "Inhalt", ["Anmerkungen", "Glossar"], "after",
           "der die das und ging haus weg fluss alte mann frau nacht morgen sie er sah in "
           "über unter lange dunkle kleine grüne tür fenster hörte sagte feld"),
    "fr": ("fr", "Chapitre", "Partie", "after", "%spellout-ordinal-masculine",
           "%spellout-ordinal-feminine", "Table des matières", ["Notes", "Glossaire"], "after",
           "le la les et maison chemin rivière vieux homme femme nuit matin elle il vit dans "
           "sur sous longue sombre petite verte porte fenêtre entendit dit champ alla"),
    "es": ("es", "Capítulo", "Parte", "after", "%spellout-ordinal-masculine",
           "%spellout-ordinal-feminine", "Índice", ["Notas", "Glosario"], "after",
           "el la los y casa camino río viejo hombre mujer noche mañana ella él vio en sobre "
           "bajo larga oscura pequeña verde puerta ventana oyó dijo campo fue"),
    "it": ("it", "Capitolo", "Parte", "after", "%spellout-ordinal-masculine",
           "%spellout-ordinal-feminine", "Indice", ["Note", "Glossario"], "after",
           "il la le e casa strada fiume vecchio uomo donna notte mattina lei lui vide in "
           "sopra sotto lunga scura piccola verde porta finestra udì disse campo andò"),
    "pt": ("pt", "Capítulo", "Parte", "after", "%spellout-ordinal-masculine",
           "%spellout-ordinal-feminine", "Índice", ["Notas", "Glossário"], "after",
           "o a os e casa caminho rio velho homem mulher noite manhã ela ele viu em sobre "
           "sob longa escura pequena verde porta janela ouviu disse campo foi"),
    "nl": ("nl", "Hoofdstuk", "Deel", "before", "%spellout-ordinal", "%spellout-ordinal",
           "Inhoud", ["Noten", "Woordenlijst"], "after",
           "de het een en huis weg rivier oude man vrouw nacht morgen zij hij zag in over "
           "onder lange donkere kleine groene deur venster hoorde zei veld ging"),
    "sv": ("sv", "Kapitel|Kapitlet", "Del|Delen", "before", "%spellout-ordinal-neuter",
           "%spellout-ordinal-neuter", "Innehåll", ["Noter", "Ordlista"], None,
           "den det en och hus väg flod gamla man kvinna natt morgon hon han såg i över "
           "under långa mörka lilla gröna dörr fönster hörde sade fält gick"),
    "da": ("da", "Kapitel", "Del", "before", "%spellout-ordinal-common",
           "%spellout-ordinal-common", "Indhold", ["Noter", "Ordliste"], "after",
           "den det en og hus vej flod gamle mand kvinde nat morgen hun han så i over under "
           "lange mørke lille grønne dør vindue hørte sagde mark gik"),
    "nb": ("nb", "Kapittel", "Del", "before", "%spellout-ordinal-neuter",
           "%spellout-ordinal-masculine", "Innhold", ["Noter", "Ordliste"], "after",
           "den det en og hus vei elv gamle mann kvinne natt morgen hun han så i over under "
           "lange mørke lille grønne dør vindu hørte sa jorde gikk"),
    "fi": ("fi", "Luku", "Osa", "before", "%spellout-ordinal", "%spellout-ordinal",
           "Sisällys", ["Viitteet", "Sanasto"], "before",
           "talo tie joki vanha mies nainen yö aamu hän he näki sisään yli alla pitkä tumma "
           "pieni vihreä ovi ikkuna kuuli sanoi pelto meni ja sitten"),
    "hu": ("hu", "Fejezet", "Rész", "before", "%spellout-ordinal", "%spellout-ordinal",
           "Tartalomjegyzék", ["Jegyzetek", "Szójegyzék"], "before",
           "a az és ház út folyó öreg ember asszony éjjel reggel ő látta be át alatt hosszú "
           "sötét kicsi zöld ajtó ablak hallotta mondta mező ment"),
    "pl": ("pl", "Rozdział", "Część", None, None, None, "Spis treści",
           ["Przypisy", "Słowniczek"], "after",
           "i w na dom droga rzeka stary człowiek kobieta noc rano ona on widział nad pod "
           "długa ciemna mała zielona drzwi okno słyszał powiedział pole szedł"),
    "cs": ("cs", "Kapitola", "Část", None, None, None, "Obsah", ["Poznámky", "Slovníček"],
           "after",
           "a v na dům cesta řeka starý muž žena noc ráno ona on viděl nad pod dlouhá tmavá "
           "malá zelená dveře okno slyšel řekl pole šel"),
    "sk": ("sk", "Kapitola", "Časť", None, None, None, "Obsah", ["Poznámky", "Slovník"],
           "after",
           "a v na dom cesta rieka starý muž žena noc ráno ona on videl nad pod dlhá tmavá "
           "malá zelená dvere okno počul povedal pole išiel"),
    "ru": ("ru", "Глава", "Часть", "after", "%spellout-ordinal-feminine",
           "%spellout-ordinal-feminine", "Оглавление", ["Примечания", "Словарь"], "after",
           "и в на дом дорога река старый человек женщина ночь утро она он видел над под "
           "длинная тёмная маленькая зелёная дверь окно слышал сказал поле шёл"),
    "uk": ("uk", "Розділ", "Частина", None, None, None, "Зміст", ["Примітки", "Словник"],
           "after",
           "і в на дім дорога річка старий чоловік жінка ніч ранок вона він бачив над під "
           "довга темна маленька зелена двері вікно чув сказав поле йшов"),
    "el": ("el", "Κεφάλαιο", "Μέρος", "after", "%spellout-ordinal-neuter",
           "%spellout-ordinal-neuter", "Περιεχόμενα", ["Σημειώσεις", "Γλωσσάρι"], "after",
           "και το η σπίτι δρόμος ποτάμι γέρος άντρας γυναίκα νύχτα πρωί αυτή αυτός είδε "
           "στο πάνω κάτω μακριά σκοτεινή μικρή πράσινη πόρτα παράθυρο άκουσε είπε χωράφι"),
    "tr": ("tr", "Bölüm", "Kısım", "before", "%spellout-ordinal", "%spellout-ordinal",
           "İçindekiler", ["Notlar", "Sözlük"], "before",
           "ve bir ev yol nehir yaşlı adam kadın gece sabah o onlar gördü içine üstünde "
           "altında uzun karanlık küçük yeşil kapı pencere duydu dedi tarla gitti"),
    "ro": ("ro", "Capitolul", "Partea", None, None, None, "Cuprins", ["Note", "Glosar"],
           "after",
           "și în pe casa drumul râul bătrân omul femeia noaptea dimineața ea el văzu peste "
           "sub lungă întunecată mică verde ușa fereastra auzi spuse câmpul merse"),
    "hr": ("hr", "Poglavlje", "Dio", "before", "%spellout-ordinal-neuter",
           "%spellout-ordinal-masculine", "Sadržaj", ["Bilješke", "Rječnik"], "after",
           "i u na kuća cesta rijeka stari čovjek žena noć jutro ona on vidio nad pod duga "
           "tamna mala zelena vrata prozor čuo rekao polje išao"),
    "sl": ("sl", "Poglavje", "Del", None, None, None, "Vsebina", ["Opombe", "Slovar"],
           "after",
           "in v na hiša cesta reka stari mož žena noč jutro ona on videl nad pod dolga "
           "temna majhna zelena vrata okno slišal rekel polje šel"),
    "et": ("et", "Peatükk", "Osa", None, None, None, "Sisukord", ["Märkused", "Sõnastik"],
           "before",
           "ja maja tee jõgi vana mees naine öö hommik tema nad nägi sisse üle all pikk "
           "tume väike roheline uks aken kuulis ütles põld läks siis"),
    "lt": ("lt", "Skyrius", "Dalis", None, None, None, "Turinys", ["Pastabos", "Žodynėlis"],
           "before",
           "ir į ant namas kelias upė senas vyras moteris naktis rytas ji jis matė virš po "
           "ilga tamsi maža žalia durys langas girdėjo tarė laukas ėjo"),
    "lv": ("lv", "Nodaļa", "Daļa", None, None, None, "Saturs", ["Piezīmes", "Vārdnīca"],
           "before",
           "un uz māja ceļš upe vecais vīrs sieviete nakts rīts viņa viņš redzēja virs zem "
           "gara tumša maza zaļa durvis logs dzirdēja teica lauks gāja"),
    "is": ("is", "Kafli", "Hluti", None, None, None, "Efnisyfirlit",
           ["Athugasemdir", "Orðasafn"], "after",
           "og í á hús vegur á gamall maður kona nótt morgunn hún hann sá yfir undir löng "
           "dimm lítil græn dyr gluggi heyrði sagði völlur fór"),
    "ca": ("ca", "Capítol", "Part", "after", "%spellout-ordinal-masculine",
           "%spellout-ordinal-feminine", "Índex", ["Notes", "Glossari"], "after",
           "el la els i casa camí riu vell home dona nit matí ella ell veié dins sobre sota "
           "llarga fosca petita verda porta finestra sentí digué camp anà"),
    "eo": ("eo", "Ĉapitro", "Parto", "before", "%spellout-ordinal", "%spellout-ordinal",
           "Enhavo", ["Notoj", "Vortaro"], "after",
           "la kaj en domo vojo rivero maljuna viro virino nokto mateno ŝi li vidis super "
           "sub longa malhela malgranda verda pordo fenestro aŭdis diris kampo iris"),
    "id": ("id", "Bab", "Bagian", "after", "%spellout-ordinal", "%spellout-ordinal",
           "Daftar Isi", ["Catatan", "Glosarium"], "after",
           "dan di ke rumah jalan sungai tua lelaki perempuan malam pagi dia mereka melihat "
           "atas bawah panjang gelap kecil hijau pintu jendela mendengar berkata ladang pergi"),
    "la": (None, "Caput", "Pars", None, None, None, "Index", ["Notae"], "after",
           "et in sub domus via flumen senex vir femina nox mane ea is vidit super longa "
           "obscura parva viridis porta fenestra audivit dixit ager ivit"),
    "sq": ("sq", "Kapitulli", "Pjesa", None, None, None, "Përmbajtja", ["Shënime", "Fjalorth"],
           "after",
           "dhe në mbi shtëpia rruga lumi plak burri gruaja nata mëngjesi ajo ai pa nën e "
           "gjatë errët vogël gjelbër dera dritarja dëgjoi tha fusha shkoi"),
    "zh": ("zh", "章", "部", None, None, None, "目录", ["注释"], None,
           "房子 道路 河流 老人 女人 夜晚 早晨 她 他 看见 走进 上面 下面 长长的 黑暗的 "
           "小小的 绿色的 门 窗户 听见 说 田野 走了 然后"),
}
INVENTED = ["ZORBLAT", "KREMPEL", "VASHTU", "MORGAX", "TALISK", "QUOBBE", "FENDRIL"]
MARKS = ["*", "(*)", " [1]", "†"]

_formatters = {}


def spell(locale, rule_set, n):
    key = (locale, rule_set)
    if key not in _formatters:
        _formatters[key] = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT,
                                                     icu.Locale(locale))
    # ICU marks the joints of compounds with soft hyphens; printed books have none.
    return _formatters[key].format(n, rule_set).replace("\u00ad", "")


def upper(text, locale):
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


def han(n):
    return spell("zh", "%spellout-cardinal", n)


class Book:
    """One book being written: its lines and what the checker must find in them."""

    def __init__(self, rng, lang):
        self.rng = rng
        self.lang = lang
        spec = LANGUAGES[lang]
        self.locale = spec[0]
        self.words = spec[9].split()
        self.lines = []
        self.chapters = []
        self.parts = []
        self.not_chapters = []
        self.features = set()
        self.used_sentences = set()

    # --- prose -------------------------------------------------------------------------------
    def sentence(self, extra=None):
        while True:
            n = self.rng.randint(6, 13)
            words = [self.rng.choice(self.words) for _ in range(n)]
            if extra:
                at = self.rng.randint(1, n - 1)
                words[at:at] = extra
            if self.lang == "zh":
                text = "".join(words) + "。"
            else:
                text = " ".join(words)
                text = text[0].upper() + text[1:] + self.rng.choice([".", ".", ".", "!", "?"])
            if text not in self.used_sentences:
                self.used_sentences.add(text)
                return text

    def paragraph(self, decoy=None):
        """Adds a wrapped paragraph; returns its first and last lines."""
        count = self.rng.randint(2, 5)
        sentences = [self.sentence() for _ in range(count)]
        if decoy:
            sentences[self.rng.randrange(count)] = self.sentence(decoy)
        width = 34 if self.lang == "zh" else 70
        sep = "" if self.lang == "zh" else " "
        out, line = [], ""
        for token in (sentences if self.lang == "zh" else " ".join(sentences).split(" ")):
            if line and len(line) + len(sep) + len(token) > width:
                out.append(line)
                line = token
            else:
                line = line + sep + token if line else token
        out.append(line)
        self.lines.extend(out)
        self.lines.append("")
        return out[0], out[-1]

    def blank(self, n):
        self.lines.extend([""] * n)

    def add(self, text):
        self.lines.append(text)
        return len(self.lines)  # 1-based line of the text

    def name(self, words=None):
        words = words or self.rng.randint(2, 4)
        if self.lang == "zh":
            return "".join(self.rng.choice(self.words) for _ in range(words))
        text = " ".join(self.rng.choice(self.words) for _ in range(words))
        return text[0].upper() + text[1:]

    def unique_names(self, count, words=None):
        names, seen = [], set()
        while len(names) < count:
            text = self.name(words)
            if upper(text, self.locale) not in seen:
                seen.add(upper(text, self.locale))
                names.append(text)
        return names


def numeral(book, style, n):
    """The number as the heading writes it."""
    if style == "digits":
        return str(n)
    if style == "roman":
        return roman(n)
    raise ValueError(style)


def chapter_heading(book, family, n):
    """The heading line of chapter n (without name) for a numbered family."""
    lang, locale = book.lang, book.locale
    spec = LANGUAGES[lang]
    word = family["word"]
    style = family["style"]
    if word and "|" in word:  # the word a number follows | the word an ordinal goes with
        word = word.split("|")[1 if style == "ordinal" else 0]
    if lang == "zh":
        return "第" + (han(n) if style == "word" else str(n)) + word
    if style == "ordinal":
        ordinal = spell(locale, spec[4], n)
        if spec[3] == "after-the":
            text = f"{word} the {ordinal}"
        elif spec[3] == "before":
            text = f"{ordinal} {word}"
        else:
            text = f"{word} {ordinal}"
        return family["case"](text)
    num = numeral(book, style, n)
    if word is None:
        return num
    if family["num_before"]:
        return family["case"](f"{num}. {word}")
    return family["case"](f"{word} {num}")


def write_book(rng, index, seed):
    kind = rng.choice(["digits", "roman", "ordinal", "bare", "invented", "parts", "titles",
                       "digits", "roman", "ordinal"])
    langs = sorted(LANGUAGES)
    lang = rng.choice(langs)
    spec = LANGUAGES[lang]
    if kind == "ordinal" and spec[3] is None:
        kind = "roman" if lang != "zh" else "ordinal"
    book = Book(rng, lang)
    locale = book.locale
    count = rng.randint(20, 60)
    # Books of a few paragraphs per chapter: enough for the chapters to stand apart.
    paras = (rng.randint(3, 6), rng.randint(7, 10))

    # Title page, with a lone numeral sometimes (a volume number).
    title = upper(book.name(3), locale)
    book.blank(2)
    book.add(title)
    book.blank(1)
    book.add(book.name(2))
    if kind not in ("bare",) and rng.random() < 0.4 and lang != "zh":
        book.blank(1)
        line = book.add(rng.choice(["I", "1", "II"]))
        book.not_chapters.append({"line": line, "text": book.lines[line - 1],
                                  "why": "title page numeral"})
        book.features.add("title-numeral")
    book.blank(3)
    for _ in range(rng.randint(1, 3)):
        book.paragraph()
    book.blank(2)

    # The heading family.
    case = rng.choice([lambda t: upper(t, locale), lambda t: title_case(t, locale)]) \
        if lang != "zh" else (lambda t: t)
    family = {"case": case, "num_before": spec[8] == "before", "word": spec[1],
              "style": {"digits": "digits", "roman": "roman", "ordinal": "ordinal",
                        "parts": rng.choice(["digits", "roman"]),
                        "invented": rng.choice(["digits", "roman"]),
                        "bare": rng.choice(["digits", "roman"])}.get(kind)}
    if lang == "zh":
        family["style"] = "word" if kind in ("ordinal", "roman", "parts", "titles") \
            else "digits"
        kind = "ordinal" if kind == "titles" else kind
        family["word"] = "章"
    if spec[3] == "after-the" and kind == "ordinal":
        family["case"] = lambda t: upper(t, locale)
    if kind == "invented":
        family["word"] = rng.choice(INVENTED)
        family["num_before"] = False
        family["case"] = lambda t: t
    if kind == "bare":
        family["word"] = None
    if spec[8] is None and kind != "ordinal" and lang != "zh":
        family["num_before"] = False

    titles = kind == "titles"
    answer = 0 if titles else rng.choice([0, 0, 1, 2])
    names_on_line = answer == 0 and not titles and rng.random() < 0.6
    names = book.unique_names(count, None if not titles else rng.randint(2, 4))
    if titles:
        names = [upper(n, locale) for n in names]
    separator = rng.choice([". ", " -- ", ": ", ". "]) if lang != "zh" else "　"
    names_upper = lang != "zh" and rng.random() < 0.5
    if kind == "bare" and not names_on_line:
        separator = ". "

    # Parts over chapters.
    part_count = rng.randint(2, 5) if kind == "parts" or (titles and rng.random() < 0.3) else 0
    part_starts = sorted(rng.sample(range(1, count), part_count - 1)) if part_count else []
    part_starts = [0] + part_starts if part_count else []
    restart = rng.random() < 0.5
    part_style = rng.choice(["roman", "word"]) if spec[0] and spec[3] else "roman"

    def part_heading(p):
        if lang == "zh":
            return "第" + han(p) + "部"
        if part_style == "word":
            ordinal = spell(locale, spec[5], p)
            word = spec[2].split("|")[-1]
            if spec[3] == "after-the":
                return upper(f"{word} the {ordinal}", locale)
            text = f"{ordinal} {word}" if spec[3] == "before" else f"{word} {ordinal}"
            return upper(text, locale)
        word = spec[2].split("|")[0]
        text = f"{roman(p)}. {word}" if spec[8] == "before" else f"{word} {roman(p)}"
        return upper(text, locale)

    # Contents list.
    contents = None
    if titles:
        contents = rng.choice([None, "front", "front", "end"])
    elif rng.random() < 0.25 and not part_count:
        contents = "front"
    misspelt = None

    def contents_entries():
        entries = []
        for k in range(count):
            if titles:
                entry = names[k] if rng.random() < 0.5 else title_case(names[k].lower(), locale)
                entries.append(entry)
            else:
                entries.append(f"{chapter_heading(book, family, k + 1 if not restart or not part_count else k + 1)}"
                               f"{separator if lang != 'zh' else '　'}{names[k]}")
        return entries

    def write_contents(where):
        nonlocal misspelt
        book.blank(3)
        line = book.add(upper(spec[6], locale))
        book.not_chapters.append({"line": line, "text": book.lines[line - 1], "why": "contents"})
        book.blank(1)
        entries = contents_entries()
        if titles and rng.random() < 0.5:
            k = rng.randrange(count)
            word = entries[k]
            at = rng.randrange(1, len(word) - 1)
            if word[at].isalpha() and word[at - 1].isalpha():
                entries[k] = word[:at] + word[at + 1:]  # a letter dropped, as in Couterparts
                misspelt = k
                book.features.add("contents-misspelt")
        for entry in entries:
            line = book.add(entry)
            book.not_chapters.append({"line": line, "text": entry, "why": "contents"})
        book.features.add("contents-" + where)
        book.blank(3)

    if contents == "front":
        write_contents("front")

    # Decoys and marks for some chapters.
    marked = set(rng.sample(range(count), rng.randint(1, 3))) if rng.random() < 0.3 \
        and not titles and lang != "zh" else set()
    wrapped = set(rng.sample(range(count), rng.randint(1, 3))) if names_on_line \
        and rng.random() < 0.35 and lang != "zh" else set()
    listed = set(rng.sample(range(count), rng.randint(1, 2))) if rng.random() < 0.35 \
        and not (kind == "bare" and family["style"] == "digits") and not titles else set()
    mentioned = rng.randrange(count) if rng.random() < 0.4 and not titles else None

    part_index = -1
    number = 0
    for k in range(count):
        if part_count and part_index + 1 < part_count and part_starts[part_index + 1] == k:
            part_index += 1
            book.blank(4)
            text = part_heading(part_index + 1)
            line = book.add(text)
            book.parts.append({"line": line, "heading": text})
            book.blank(2)
            if restart:
                number = 0
        number += 1
        book.blank(4 if titles else 3)
        if titles:
            heading = names[k]
        else:
            heading = chapter_heading(book, family, number)
            if k in marked:
                mark = rng.choice(MARKS)
                heading += mark
                book.features.add("marks")
            if names_on_line:
                name = names[k]
                if names_upper:
                    name = upper(name, locale)
                heading += separator + name
        line = book.add(heading)
        name_text = ""
        if k in wrapped:
            # A long name breaks after a comma; the second line continues the heading.
            book.lines[-1] = heading + ", " + book.name(3).lower() + ","
            book.add(book.name(3).lower())
            book.features.add("wrapped")
        if answer == 1:
            book.add(names[k])
            name_text = names[k]
        elif answer == 2:
            book.blank(1)
            book.add(names[k])
            name_text = names[k]
        book.blank(2 if titles else 1)
        first, last = None, None
        for p in range(rng.randint(*paras)):
            decoy = None
            if mentioned == k and p == 1 and lang != "zh":
                decoy = [spec[1].split("|")[0].lower(), str(rng.randint(2, count))]
                book.features.add("in-text-mention")
            a, b = book.paragraph(decoy)
            first = first or a
            last = b
            if k in listed and p == 1:
                for item in range(1, rng.randint(3, 6)):
                    line_item = book.add(f"{item}. {book.sentence()}")
                    book.not_chapters.append({"line": line_item, "text": book.lines[-1],
                                              "why": "numbered list"})
                book.blank(1)
                book.features.add("numbered-list")
        if k in marked:
            book.add(f"{'[1]' if '[1]' in heading else '*'} {book.sentence()}")
            book.blank(1)
        book.chapters.append({"line": line, "heading": book.lines[line - 1].strip(),
                              "name": name_text, "number": number,
                              "part": part_index if part_count else None,
                              "first_text": first, "last_text": last})

    # End matter, which is no chapter.
    if rng.random() < 0.5:
        book.blank(4)
        word = rng.choice(spec[7])
        line = book.add(upper(word, locale))
        book.not_chapters.append({"line": line, "text": book.lines[-1], "why": "end matter"})
        book.blank(1)
        for item in range(1, rng.randint(3, 6)):
            book.add(f"{item}. {book.sentence()}")
        book.blank(1)
        book.features.add("end-matter")
    if contents == "end":
        write_contents("end")

    truth = {
        "file": f"book_{index:04d}.txt",
        "seed": seed,
        "kind": kind + ("-contents" if titles and contents else ""),
        "language": lang,
        "features": sorted(book.features),
        "natural_answer": answer,
        "chapters": book.chapters,
        "parts": book.parts,
        "not_chapters": book.not_chapters,
    }
    if misspelt is not None:
        truth["misspelt_entry"] = misspelt + 1
    return "\n".join(book.lines) + "\n", truth


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=50)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for index in range(1, args.count + 1):
        rng = random.Random(f"{args.seed}/{index}")
        text, truth = write_book(rng, index, args.seed)
        (out / truth["file"]).write_text(text, encoding="utf-8")
        (out / truth["file"].replace(".txt", ".json")).write_text(
            json.dumps(truth, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    print(f"{args.count} books in {out}")


if __name__ == "__main__":
    main()
