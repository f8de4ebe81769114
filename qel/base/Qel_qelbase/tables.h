// HTML entity references and the calendar and language tables.
#pragma once

#include <string_view>

#include "qel/base/Qel_qelbase/enums.h"

namespace qel {

// HTML 4 Latin-1 character entity references for the codes 160 .. 255 (index 0 is code 160)

inline constexpr std::string_view HTMLLat1Entities[96] = {
    "&nbsp;",   "&iexcl;",  "&cent;",   "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",   "&uml;",
    "&copy;",   "&ordf;",   "&laquo;",  "&not;",    "&shy;",    "&reg;",    "&macr;",   "&deg;",    "&plusmn;",
    "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&para;",   "&middot;", "&cedil;",  "&sup1;",   "&ordm;",
    "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;", "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;",
    "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;", "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;",
    "&Iacute;", "&Icirc;",  "&Iuml;",   "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;",
    "&Ouml;",   "&times;",  "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",
    "&szlig;",  "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;",
    "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",   "&eth;",
    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&divide;", "&oslash;", "&ugrave;",
    "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;"};

// Entity reference of a Windows-1252 code; empty below 160.
constexpr std::string_view HTMLLat1Entity(unsigned char Code) {
  // The table starts at 160, so 233 gives index 73, "&eacute;". No upper check is needed: an
  // unsigned char ends at 255, which is index 95, the last entry. Markup characters such as '&'
  // (38) and '<' (60) come back empty like plain letters, so an empty result means "no entry
  // here", not "needs no escaping".
  return Code >= 160 ? HTMLLat1Entities[Code - 160] : std::string_view();
}

// Calendar and language tables, indexed [TLanguage][0-based item]: months from January,
// weekdays from Monday, number words from 0. Text is Windows-1252; the literals are split where
// a hex escape would otherwise swallow the next letter.

inline constexpr std::string_view MonthShort[5][12] = {
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"J\xE4n", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"jan", "f\xE9v", "mar", "avr", "mai", "juin", "jul", "ao\xFB", "sep", "oct", "nov",
     "d\xE9"
     "c"},
    {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}};

// A short name can't be made by cutting the long one: French "juillet" goes with "jul", and "juin"
// keeps four letters. The split "d\xE9" "cembre" is one item, because "c" and "e" are hex digits
// and would join the escape; "f\xE9vrier" needs no split since "v" is not one. A comma dropped
// between two names would merge them and leave the last item empty without a compile error.
inline constexpr std::string_view MonthLong[5][12] = {
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"J\xE4nner", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre", "novembre",
     "d\xE9"
     "cembre"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"}};

// Monday is item 0 and Sunday item 6, so a day number counted from Sunday = 0 has to be shifted by
// (d + 6) % 7: 0 becomes 6 and 1 becomes 0. Widths differ, with two letters in German. French
// "mar" is also the short name of March, so the text alone doesn't tell a day from a month.
inline constexpr std::string_view WeekDayShort[5][7] = {{"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
                                                        {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                                                        {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
                                                        {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
                                                        {"lun", "mar", "mie", "jue", "vie", "sab", "dom"}};

// The Spanish long names carry accents that the short ones lack ("mi\xE9rcoles" against "mie"), so
// a bytewise prefix test between the two tables fails there.
inline constexpr std::string_view WeekDayLong[5][7] = {
    {"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"lunes", "martes", "mi\xE9rcoles", "jueves", "viernes",
     "s\xE1"
     "bado",
     "domingo"}};

// The item index is the number itself, 0 to 12, so 13 is already outside the row and callers must
// check the range first. A word doesn't identify its language: "six" stands at index 6 in both the
// English and the French row.
inline constexpr std::string_view NumWords[5][13] = {
    {"N00", "N01", "N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N11", "N12"},
    {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"},
    {"null", "eins", "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zw\xF6lf"},
    {"z\xE9ro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze"},
    {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce"}};

// [language of the text][language named]
inline constexpr std::string_view LanguageID[5][5] = {{"???", "???", "???", "???", "???"},
                                                      {"???", "English", "German", "French", "Spanish"},
                                                      {"???", "englisch", "deutsch", "franz\xF6sisch", "spanisch"},
                                                      {"???", "anglais", "allemand",
                                                       "fran\xE7"
                                                       "ais",
                                                       "espagnol"},
                                                      {"???", "ingl\xE9s", "alem\xE1n", "franc\xE9s", "espa\xF1ol"}};

// The digit in the name counts letters: these are the two-letter codes of ISO 639-1. Row 0 holds a
// placeholder, not a code.
inline constexpr std::string_view ISO639_2Char[5] = {"??", "en", "de", "fr", "es"};
// ISO 639-2 bibliographic codes.
inline constexpr std::string_view ISO639_3Char[5] = {"???", "eng", "ger", "fre", "spa"};

// Both extents are 5, so this compiles only while lgSpanish is 4; a language inserted before it
// stops the build. The remaining tables state their own 5 and have to grow along with these two,
// and LanguageID needs a new column as well as a row. Raising a bound without adding texts still
// compiles and leaves empty views.
static_assert(std::size(MonthShort) == lgSpanish + 1 && std::size(LanguageID[0]) == lgSpanish + 1);

}  // namespace qel
