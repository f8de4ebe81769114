#!/usr/bin/env python3
"""Writes qel/geo/Qel_geobasics/datums_table.cpp: the 271 geodetic datums with their seven
parameters to WGS 84.

The parameters come from the EPSG data that PROJ ships (proj.db of Debian's proj-data, read
with sqlite3), in the convention of HelmertTransform: translations in metres, rotations of the
position-vector kind in arc seconds, scale difference in parts per million. Coordinate-frame
rotations (EPSG method 9607) change sign; geocentric translations (9603) have no rotation and
no scale. A few rows come from the ESRI records that the same proj.db carries, where EPSG has
no transformation for that datum and area.

Rows marked FALLBACK name an area for which neither authority has parameters of their own; they
take the datum's general transformation on the same ellipsoid. Rows with NONE have no published
parameters in proj.db at all and keep seven zeros (a shift from such a datum is the identity of
its Cartesian coordinates). Rows on the WGS 84 ellipsoid are realisations of it and carry zeros,
except the three FIXED ones, whose translations are written below.

FIXED rows hold their values literally; where an EPSG transformation is named beside them, the
script checks that the converted EPSG values agree with them to their last written digit.

Usage: tools/gen_geodatums.py [proj.db] [output path]
  (defaults: /usr/share/proj/proj.db, qel/geo/Qel_geobasics/datums_table.cpp)
"""

import math
import pathlib
import sqlite3
import sys

FALLBACK = "fallback"
WGS = "wgs"
NONE = "none"

# Fixed rows: index -> (dX, dY, dZ, scale ppm, rX, rY, rZ arc seconds), with the EPSG code they
# were published under (checked against the database).
FIXED = {
    1: ((-199, 32, 322, 0, 0, 0, 0), 1569),
    13: ((565, 49.9, 465.8, 4.08, -0.409, 0.36, -1.869), 1672),
    49: ((674.4, 15.1, 405.3, 0, 0, 0, 0), 1676),
    95: ((-199.87, 74.79, 246.62, 0, 0, 0, 0), 1272),
    153: ((-2, 0, 4, 0, 0, 0, 0), 1251),
    156: ((1, 1, -1, 0, 0, 0, 0), 1252),
    183: ((446.448, -125.157, 542.06, -20.49, 0.15, 0.247, 0.8421), 1314),
    268: ((0, 0, 4.5, 0.219, 0, 0, 0.554), 1238),
    269: ((0, 0, 0, 0, 0, 0, 0), None),
}

# (name, area, ellipsoid, source) in table order; source is ("EPSG" | "ESRI", code[, FALLBACK]),
# WGS or NONE. Names and areas are stored as written here.
DATUMS = [
    ('ACCRA', 'Ghana', "gelWarOffice", ("EPSG", 1569)),  # 1
    ('ADINDAN', 'Burkina Faso', "gelClrk80", ("EPSG", 1101)),  # 2
    ('ADINDAN', 'Cameroon', "gelClrk80", ("EPSG", 1102)),  # 3
    ('ADINDAN', 'Ethiopa', "gelClrk80", ("EPSG", 1103)),  # 4
    ('ADINDAN', 'Mali', "gelClrk80", ("EPSG", 1104)),  # 5
    ('ADINDAN', 'Mean', "gelClrk80", ("EPSG", 1100)),  # 6
    ('ADINDAN', 'Senegal', "gelClrk80", ("EPSG", 1105)),  # 7
    ('ADINDAN', 'Sudan', "gelClrk80", ("EPSG", 1106)),  # 8
    ('ANTIGUA ISLAND ASTRO 1943', 'Antigua', "gelClrk80", ("EPSG", 15811)),  # 9
    ('AIN EL ABD 1970', 'Bahrain', "gelInt24", ("EPSG", 1110)),  # 10
    ('AIN EL ABD 1970', 'Saudi Arabia', "gelInt24", ("EPSG", 1111)),  # 11
    ('AMERICAN SAMOA 1962', 'Samoa Islands', "gelClrk66", ("EPSG", 1577)),  # 12
    ('RD, AMERSFOORT', 'Netherlands', "gelBess41", ("EPSG", 1672)),  # 13
    ('ANNA 1 ASTRO 1965', 'Cocos Islands', "gelAuNat65", ("EPSG", 15794)),  # 14
    ('ARC 1950', 'Southern Africa', "gelClrk80", ("EPSG", 1113)),  # 15
    ('ARC 1950', 'Botswana', "gelClrk80", ("EPSG", 1114)),  # 16
    ('ARC 1950', 'Burundi', "gelClrk80", ("EPSG", 1115)),  # 17
    ('ARC 1950', 'Lesotho', "gelClrk80", ("EPSG", 1116)),  # 18
    ('ARC 1950', 'Malawi', "gelClrk80", ("EPSG", 1117)),  # 19
    ('ARC 1950', 'Swaziland', "gelClrk80", ("EPSG", 1118)),  # 20
    ('ARC 1950', 'Zaire', "gelClrk80", ("EPSG", 1119)),  # 21
    ('ARC 1950', 'Zambia', "gelClrk80", ("EPSG", 1120)),  # 22
    ('ARC 1950', 'Zimbabwe', "gelClrk80", ("EPSG", 1121)),  # 23
    ('ARC 1960', 'Kenya', "gelClrk80", ("EPSG", 1284)),  # 24
    ('ARC 1960', 'Tanzania', "gelClrk80", ("EPSG", 1285)),  # 25
    ('ASCENSION ISLAND 1958', 'Ascension', "gelInt24", ("EPSG", 15797)),  # 26
    ('MONTSERRAT IS. ASTRO 1958', 'Montserrat', "gelClrk80", ("EPSG", 1444)),  # 27
    ('ASTRO STATION 1952', 'Marcus Islands', "gelInt24", ("EPSG", 15799)),  # 28
    ('ASTRO BACON E 1845', 'Iwo Jima', "gelInt24", ("EPSG", 15796)),  # 29
    ('AUSTRALIAN GEODETIC 1966', 'Australia', "gelAuNat65", ("EPSG", 1108)),  # 30
    ('AUSTRALIAN GEODETIC 1984', 'Australia', "gelAuNat65", ("EPSG", 1109)),  # 31
    ('DJAKARTA', 'Indonesia', "gelBess41", ("EPSG", 8452)),  # 32
    ('BEKAA BASE SOUTH END', 'Lebanon', "gelClrk80IGN", ("EPSG", 6911)),  # 33
    ('BERMUDA 1957', 'Bermuda', "gelClrk66", ("EPSG", 1124)),  # 34
    ('BISSAU', 'Guinea Bissau', "gelInt24", ("EPSG", 1547)),  # 35
    ('BOGOTA OBSERVATORY', 'Colombia', "gelInt24", ("EPSG", 1125)),  # 36
    ('BERNE (1898),', 'Switzerland', "gelBess41", ("EPSG", 1753)),  # 37
    ('BUKIT RIMPAH', 'Indonesia', "gelBess41", ("EPSG", 1126)),  # 38
    ('CAPE CANAVERAL', 'Florida & Bahamas', "gelClrk66", ("EPSG", 15804)),  # 39
    ('CAMPO INCHAUSPE 1969', 'Argentina', "gelInt24", ("EPSG", 1127)),  # 40
    ('CANTON ASTRO 1966', 'Phoenix Islands', "gelInt24", ("EPSG", 15803)),  # 41
    ('CAPE', 'South Africa', "gelClrk80", ("EPSG", 1128)),  # 42
    ('CAMP AREA ASTRO', 'Antarctica', "gelInt24", ("EPSG", 15802)),  # 43
    ('S-JTSK', 'Czech Republic', "gelBess41", ("EPSG", 1623)),  # 44
    ('S-JTSK', 'Slovakia', "gelBess41", ("EPSG", 4836)),  # 45
    ('CARTHAGE', 'Tunisia', "gelClrk80IGN", ("EPSG", 1130)),  # 46
    ('CHATHAM ISLAND ASTRO 1971', 'New Zealand', "gelInt24", ("EPSG", 1080)),  # 47
    ('CHUA ASTRO', 'Paraguay', "gelInt24", ("EPSG", 1131)),  # 48
    ('CH1903+', 'Switzerland', "gelBess41", ("EPSG", 1676)),  # 49
    ('CORREGO ALEGRE', 'Brazil', "gelInt24", ("EPSG", 1132)),  # 50
    ('OBSERVATOROI', 'Mozambique South', "gelClrk66", ("EPSG", 6900)),  # 51
    ('CYPRUS 1935', 'Cyprus', "gelHongKong63", NONE),  # 52
    ('ESTONIA 1937', 'Estonia', "gelBess41", ("ESRI", 108261)),  # 53
    ('DABOLA', 'Guinea', "gelClrk80", ("EPSG", 1518)),  # 54
    ('DECEPTION ISLAND', 'Antarctica', "gelClrk80", ("EPSG", 15812)),  # 55
    ('GUX 1 ASTRO', 'Guadalcanal Island', "gelInt24", ("EPSG", 15807)),  # 56
    ('EASTER ISLAND 1967', 'Easter Island', "gelInt24", ("EPSG", 15806)),  # 57
    ('WAKE-ENIWETOK 1960', 'Marshall Islands', "gelHough60", ("EPSG", 15822)),  # 58
    ('EUROPEAN DATUM 1950', 'Europe', "gelInt24", ("EPSG", 1133)),  # 59
    ('EUROPEAN DATUM 1950', 'Western Europe', "gelInt24", ("EPSG", 1134)),  # 60
    ('EUROPEAN DATUM 1950', 'Norway & Finland', "gelInt24", ("EPSG", 1139)),  # 61
    ('EUROPEAN DATUM 1950', 'Denmark', "gelInt24", ("EPSG", 1627)),  # 62
    ('EUROPEAN DATUM 1950', 'Channel Islands', "gelInt24", ("EPSG", 1138)),  # 63
    ('EUROPEAN DATUM 1950', 'Portugal and Spain', "gelInt24", ("EPSG", 1145)),  # 64
    ('EUROPEAN DATUM 1950', 'Portugal', "gelInt24", ("EPSG", 1985)),  # 65
    ('EUROPEAN DATUM 1950', 'Balearic Islands', "gelInt24", ("EPSG", 1631)),  # 66
    ('EUROPEAN DATUM 1950', 'Spain (except NW),', "gelInt24", ("EPSG", 1633)),  # 67
    ('EUROPEAN DATUM 1950', 'Spain NW', "gelInt24", ("EPSG", 1635)),  # 68
    ('EUROPEAN DATUM 1950', 'Gibraltar', "gelInt24", ("EPSG", 1629)),  # 69
    ('EUROPEAN DATUM 1950', 'Italy - Sardinia', "gelInt24", ("EPSG", 1142)),  # 70
    ('EUROPEAN DATUM 1950', 'Italy - Sicily', "gelInt24", ("EPSG", 1143)),  # 71
    ('EUROPEAN DATUM 1950', 'Malta', "gelInt24", ("EPSG", 1144)),  # 72
    ('EUROPEAN DATUM 1950', 'Former Yugoslavia N', "gelInt24", ("EPSG", 1133, FALLBACK)),  # 73
    ('EUROPEAN DATUM 1950', 'Greece', "gelInt24", ("EPSG", 1140)),  # 74
    ('EUROPEAN DATUM 1950', 'Cyprus', "gelInt24", ("EPSG", 1136)),  # 75
    ('EUROPEAN DATUM 1950', 'Turkey', "gelInt24", ("EPSG", 1784)),  # 76
    ('EUROPEAN DATUM 1950', 'Algeria', "gelInt24", ("EPSG", 1133, FALLBACK)),  # 77
    ('EUROPEAN DATUM 1950', 'Tunisia', "gelInt24", ("EPSG", 1245)),  # 78
    ('EUROPEAN DATUM 1950', 'Egypt', "gelInt24", ("EPSG", 1137)),  # 79
    ('EUROPEAN DATUM 1950', 'Lebanon', "gelInt24", ("EPSG", 1135)),  # 80
    ('EUROPEAN DATUM 1950', 'Iran', "gelInt24", ("EPSG", 1141)),  # 81
    ('EUROPEAN DATUM 1950', 'Middle East', "gelInt24", ("EPSG", 1135)),  # 82
    ('EUROPEAN DATUM 1950', 'Oman', "gelInt24", ("EPSG", 1133, FALLBACK)),  # 83
    ('EUROPEAN 1979', 'Europe', "gelInt24", ("EPSG", 15752)),  # 84
    ('EUROPEAN 1979', 'Portugal', "gelInt24", ("EPSG", 15752, FALLBACK)),  # 85
    ('ETRF89', 'Europe', "gelWGS84", WGS),  # 86
    ('FAHUD', 'Oman', "gelClrk80", ("EPSG", 1256)),  # 87
    ('OBSERVATORIO MET. 1939', 'Flores', "gelInt24", ("EPSG", 1887)),  # 88
    ('FORT THOMAS 1955', 'St Kitts-Nevis', "gelClrk80", ("EPSG", 15750)),  # 89
    ('GAN 1970', 'Rep. of Maldives', "gelInt24", ("EPSG", 15713)),  # 90
    ('GEOCENTRIC DATUM AUSTRALIA', 'Australia', "gelWGS84", WGS),  # 91
    ('GEODETIC DATUM 1949', 'New Zealand', "gelInt24", ("EPSG", 1151)),  # 92
    ('DOS 1968', 'Gizo Islands', "gelInt24", ("EPSG", 15805)),  # 93
    ('GRACIOSA BASE SW 1948', 'Azores', "gelInt24", ("EPSG", 1886)),  # 94
    ('GGRS87', 'Greece', "gelWGS84", WGS),  # 95
    ('GUNUNG SEGARA', 'Indonesia', "gelBess41", ("EPSG", 1897)),  # 96
    ('GUAM 1963', 'Guam', "gelClrk66", ("EPSG", 1070)),  # 97
    ('HARTEBEESTHOCK 1994', 'South Africa', "gelWGS84", WGS),  # 98
    ('HELSINKI, KALLIO CHURCH', 'Finland', "gelInt24", ("EPSG", 1639, FALLBACK)),  # 99
    ('HERAT NORTH', 'Afghanistan', "gelInt24", ("EPSG", 1246)),  # 100
    ('MGI DATUM/HERMANNSKOGEL', 'Austria', "gelBess41", ("EPSG", 1618)),  # 101
    ('HERMANNSKOGEL', 'Former Yugoslavia', "gelBess41", ("EPSG", 3962)),  # 102
    ('HITO XVIII 1963', 'Chile', "gelInt24", ("EPSG", 1892)),  # 103
    ('HJORSEY 1955', 'Iceland', "gelInt24", ("EPSG", 1951)),  # 104
    ('HONG KONG 1963', 'Hong Kong', "gelInt24", ("EPSG", 15842)),  # 105
    ('HONG KONG 1980', 'Hong Kong', "gelInt24", ("EPSG", 1825)),  # 106
    ('HU-TZU-SHAN', 'Taiwan', "gelInt24", ("EPSG", 1152)),  # 107
    ('HUNGARIAN DATUM 1972', 'Hungary', "gelGRS67", ("EPSG", 1830)),  # 108
    ('BELLEVUE (IGN),', 'Efate Island', "gelInt24", ("EPSG", 15801)),  # 109
    ('INDONESIAN 1974', 'Indonesia', "gelIndo74", ("EPSG", 1248)),  # 110
    ('IRAQ-KUWAIT BOUNDARY 1992', 'Iraq/ Kuwait', "gelWGS84", WGS),  # 111
    ('INDIAN', 'Bangladesh', "gelEver30", ("EPSG", 1155)),  # 112
    ('INDIAN', 'India & Nepal', "gelEver56", ("EPSG", 1156)),  # 113
    ('INDIAN', 'Pakistan', "gelEverPak", ("EPSG", 1247)),  # 114
    ('INDIAN 1954', 'Thailand', "gelEver30", ("EPSG", 1153)),  # 115
    ('INDIAN 1960', 'Con Son Island', "gelEver30", ("EPSG", 1543)),  # 116
    ('INDIAN 1960', 'Vietnam', "gelEver30", ("EPSG", 1542)),  # 117
    ('1 INDIAN 1975', 'Thailand', "gelEver30", ("EPSG", 1154)),  # 118
    ('IRELAND 1965', 'Ireland', "gelModifAiry", ("EPSG", 1956)),  # 119
    ('ISTS 061 ASTRO 1968', 'South Georgia', "gelInt24", ("EPSG", 15813)),  # 120
    ('ISTS 073 ASTRO 1969', 'Diego Garcia', "gelInt24", ("EPSG", 15808)),  # 121
    ('JOHNSTON ISLAND 1961', 'Johnston Island', "gelInt24", ("EPSG", 15809)),  # 122
    ('KANDAWALA JACKSON?', 'Sri Lanka', "gelEver30", ("EPSG", 1157)),  # 123
    ('KERTAU 1948', 'Malaysia W & Sing.', "gelEver48", ("EPSG", 1158)),  # 124
    ('KERGUELEN ISLAND 1949', 'Kerguelen Island', "gelInt24", ("EPSG", 15850)),  # 125
    ('KOREAN GEODETIC SYSTEM 1995', 'South Korea', "gelWGS84", WGS),  # 126
    ('KKJ', 'Finland', "gelInt24", ("EPSG", 1639)),  # 127
    ('KUSAIE ASTRO 1951', 'Caroline Island', "gelInt24", ("EPSG", 15810)),  # 128
    ('LC5 ASTRO 1961', 'Cayman Brac', "gelClrk66", ("EPSG", 15814)),  # 129
    ('LEIGON', 'Ghana', "gelClrk80", ("EPSG", 1159)),  # 130
    ('LIBERIA 1964', 'Liberia', "gelClrk80", ("EPSG", 1160)),  # 131
    ('LISBON (Castelo di Sao Jorge), D7', 'Portugal', "gelInt24", ("EPSG", 1984)),  # 132
    ('LKS94', 'Lithuania', "gelWGS84", WGS),  # 133
    ('LUXEMBOURG NT', 'Luxembourg', "gelInt24", ("EPSG", 1643)),  # 134
    ('LUZON', 'Philipines - Mindanao', "gelClrk66", ("EPSG", 1162)),  # 135
    ('LUZON', 'Philipines', "gelClrk66", ("EPSG", 1161)),  # 136
    ('MASSAWA', 'Eritrea', "gelBess41", ("EPSG", 1165)),  # 137
    ('MERCHICH', 'Morroco', "gelClrk80", ("EPSG", 1166)),  # 138
    ('MIDWAY ASTRO 1961', 'Midway Islands', "gelInt24", ("EPSG", 15818)),  # 139
    ('MAHE 1971', 'Seychelles - Mahe Is.', "gelClrk80", ("EPSG", 1164)),  # 140
    ('MINNA', 'Cameroon', "gelClrk80", ("EPSG", 1167)),  # 141
    ('MINNA', 'Nigeria', "gelClrk80", ("EPSG", 1168)),  # 142
    ('ROME 1940', 'Italy mainland', "gelInt24", ("EPSG", 1660)),  # 143
    ('ROME 1940', 'Italy - Sardinia', "gelInt24", ("EPSG", 1169)),  # 144
    ('ROME 1940', 'Italy - Sicily', "gelInt24", ("EPSG", 1664)),  # 145
    ("M'PORALOKO", 'Gabon', "gelClrk80", ("EPSG", 1163)),  # 146
    ('VITI LEVU 1916', 'Fiji - Viti Levu', "gelClrk80", ("EPSG", 15897)),  # 147
    ('NAHRWAN', 'Oman - Masirah Island', "gelClrk80", ("EPSG", 1189)),  # 148
    ('NAHRWAN', 'Saudi Arabia', "gelClrk80", ("EPSG", 1190)),  # 149
    ('NAHRWAN', 'United Arab Emirates', "gelClrk80", ("EPSG", 1191)),  # 150
    ('NAPARIMA', 'Trinidad & Tobago', "gelInt24", ("EPSG", 1192)),  # 151
    ('NORTH AMERICAN 1983', 'US - Alaska', "gelWGS84", WGS),  # 152
    ('NORTH AMERICAN 1983', 'US - Aleutian', "gelWGS84", WGS),  # 153
    ('NORTH AMERICAN 1983', 'Canada', "gelWGS84", WGS),  # 154
    ('NORTH AMERICAN 1983', 'US - CONUS', "gelWGS84", WGS),  # 155
    ('NORTH AMERICAN 1983', 'US - Hawaii', "gelWGS84", WGS),  # 156
    ('NORTH AMERICAN 1983', 'Mexico', "gelWGS84", WGS),  # 157
    ('NORTH AMERICAN 1927', 'US - Alaska', "gelClrk66", ("EPSG", 1176)),  # 158
    ('NORTH AMERICAN 1927', 'Canada', "gelClrk66", ("EPSG", 1172)),  # 159
    ('NORTH AMERICAN 1927', 'Canada-Alberta/British Columbia', "gelClrk66", ("EPSG", 1179)),  # 160
    ('NORTH AMERICAN 1927', 'US - Aleutian East', "gelClrk66", ("EPSG", 1249)),  # 161
    ('NORTH AMERICAN 1927', 'US - Aleutian West', "gelClrk66", ("EPSG", 1250)),  # 162
    ('NORTH AMERICAN 1927', 'Bahamas', "gelClrk66", ("EPSG", 1177)),  # 163
    ('NORTH AMERICAN 1927', 'Canal Zone', "gelClrk66", ("EPSG", 1184)),  # 164
    ('NORTH AMERICAN 1927', 'Caribbean', "gelClrk66", ("EPSG", 1170)),  # 165
    ('NORTH AMERICAN 1927', 'Central America', "gelClrk66", ("EPSG", 1171)),  # 166
    ('NORTH AMERICAN 1927', 'US - CONUS', "gelClrk66", ("EPSG", 1173)),  # 167
    ('NORTH AMERICAN 1927', 'Cuba', "gelClrk66", ("EPSG", 1185)),  # 168
    ('NORTH AMERICAN 1927', 'CanadaEast', "gelClrk66", ("EPSG", 1181)),  # 169
    ('NORTH AMERICAN 1927', 'US - Eastern', "gelClrk66", ("EPSG", 1174)),  # 170
    ('NORTH AMERICAN 1927', 'Greenland', "gelClrk66", ("EPSG", 1186)),  # 171
    ('NORTH AMERICAN 1927', 'Canada - Manitoba/Ontario', "gelClrk66", ("EPSG", 1180)),  # 172
    ('NORTH AMERICAN 1927', 'Mexico', "gelClrk66", ("EPSG", 1187)),  # 173
    ('NORTH AMERICAN 1927', 'Canada - NW Territory', "gelClrk66", ("EPSG", 1182)),  # 174
    ('NORTH AMERICAN 1927', 'San Salvador', "gelClrk66", ("EPSG", 1178)),  # 175
    ('NORTH AMERICAN 1927', 'US - Western', "gelClrk66", ("EPSG", 1175)),  # 176
    ('NORTH AMERICAN 1927', 'Canada - Yukon', "gelClrk66", ("EPSG", 1183)),  # 177
    ('NTF', 'France', "gelClrk80IGN", ("EPSG", 1193)),  # 178
    ('NGO 1948', 'Norway', "gelBesselMod", ("EPSG", 1654)),  # 179
    ('NORTH SAHARA 1959', 'Algeria', "gelClrk80", ("EPSG", 1253)),  # 180
    ('BELGIUM DATUM 1972', 'Belgium', "gelInt24", ("EPSG", 15929)),  # 181
    ('OLD EGYPTIAN 1907', 'Egypt', "gelHelm06", ("EPSG", 1148)),  # 182
    ('ORDNANCE GB 1936', 'GB - Great Britain', "gelAiry30", ("EPSG", 1314)),  # 183
    ("OLD HAWAI'IAN", 'US - Hawaii Mean', "gelClrk66", ("EPSG", 15824)),  # 184
    ("OLD HAWAI'IAN", 'US - Hawaii', "gelClrk66", ("EPSG", 15825)),  # 185
    ("OLD HAWAI'IAN", 'US - Kauai', "gelClrk66", ("EPSG", 15826)),  # 186
    ("OLD HAWAI'IAN", 'US - Maui', "gelClrk66", ("EPSG", 15827)),  # 187
    ("OLD HAWAI'IAN", 'US - Oahu', "gelClrk66", ("EPSG", 15828)),  # 188
    ("OLD HAWAI'IAN", 'US - Hawaii', "gelInt24", ("ESRI", 108330)),  # 189
    ("OLD HAWAI'IAN", 'US - Hawaii', "gelInt24", ("ESRI", 108331)),  # 190
    ("OLD HAWAI'IAN", 'US - Kauai', "gelInt24", ("ESRI", 108332)),  # 191
    ("OLD HAWAI'IAN", 'US - Maui', "gelInt24", ("ESRI", 108333)),  # 192
    ("OLD HAWAI'IAN", 'US - Oahu', "gelInt24", ("ESRI", 108334)),  # 193
    ('PALESTINE 1928', 'Israel', "gelNahrwan29", ("EPSG", 1074)),  # 194
    ('AYABELLA LIGHTHOUSE', 'Djibouti', "gelClrk80", ("EPSG", 15800)),  # 195
    ('PITCAIRN ASTRO 1967', 'Pitcairn Island', "gelInt24", ("EPSG", 15819)),  # 196
    ('PICO DE LAS NIEVES.', 'Spain - Canary Islands', "gelInt24", ("EPSG", 9743)),  # 197
    ('PORTO SANTO 1936.', 'Portugal - Maderia', "gelInt24", ("EPSG", 1888)),  # 198
    ('PROV. S AMERICAN 1956', 'Bolivia', "gelInt24", ("EPSG", 1202)),  # 199
    ('PROV. S AMERICAN 1956', 'Colombia', "gelInt24", ("EPSG", 1205)),  # 200
    ('PROV. S AMERICAN 1956', 'Ecuador', "gelInt24", ("EPSG", 1206)),  # 201
    ('PROV. S AMERICAN 1956', 'Guyana', "gelInt24", ("EPSG", 1207)),  # 202
    ('PROV. S AMERICAN 1956', 'Chile North', "gelInt24", ("EPSG", 1203)),  # 203
    ('PROV. S AMERICAN 1956', 'Peru', "gelInt24", ("EPSG", 1208)),  # 204
    ('PROV. S AMERICAN 1956', 'South America', "gelInt24", ("EPSG", 1201)),  # 205
    ('PROV. S AMERICAN 1956', 'Chile South', "gelInt24", ("EPSG", 1204)),  # 206
    ('PROV. S AMERICAN 1956', 'Venezuela', "gelInt24", ("EPSG", 1209)),  # 207
    ('POINT 58', 'Burkina Faso & Niger', "gelClrk80", ("EPSG", 1880)),  # 208
    ('POINT NOIRE 1948', 'Congo', "gelClrk80", ("EPSG", 1200)),  # 209
    ('PULKOVO 1942', 'Russia', "gelKrass40", ("EPSG", 1254)),  # 210
    ('PULKOVO 1942', 'Germany', "gelKrass40", ("EPSG", 1675)),  # 211
    ('PULKOVO 1942', 'Estonia', "gelKrass40", ("EPSG", 1334)),  # 212
    ('PUERTO RICO & Virgin Is.', 'Puerto Rico & Virgin Islands', "gelClrk66", ("EPSG", 1893)),  # 213
    ('QATAR NATIONAL 1974', 'Qatar', "gelInt24", ("EPSG", 1561)),  # 214
    ('QATAR NATIONAL 1995', 'Qatar', "gelInt24", ("EPSG", 1840)),  # 215
    ('QORNOQ ', 'Greenland South', "gelInt24", ("EPSG", 1797)),  # 216
    ('DHDN (RAUENBERG),', 'Germany', "gelBess41", ("EPSG", 1777)),  # 217
    ('REUNION ', 'Mascarene Is', "gelInt24", ("EPSG", 15751)),  # 218
    ('RT90', 'Sweden', "gelBess41", ("EPSG", 1896)),  # 219
    ('SANTO(DOS), 1965', 'Vanuatu - Espirito Santo', "gelInt24", ("EPSG", 15820)),  # 220
    ('SOUTH AMERICAN 1969', 'Argentina', "gelSAm69", ("EPSG", 1865)),  # 221
    ('SOUTH AMERICAN 1969', 'Galapagos', "gelSAm69", ("EPSG", 1871)),  # 222
    ('SOUTH AMERICAN 1969', 'Bolivia', "gelSAm69", ("EPSG", 1866)),  # 223
    ('SOUTH AMERICAN 1969', 'Brazil', "gelSAm69", ("EPSG", 1867)),  # 224
    ('SOUTH AMERICAN 1969', 'Chile', "gelSAm69", ("EPSG", 1868)),  # 225
    ('SOUTH AMERICAN 1969', 'Colombia', "gelSAm69", ("EPSG", 1869)),  # 226
    ('SOUTH AMERICAN 1969', 'Ecuador', "gelSAm69", ("EPSG", 1870)),  # 227
    ('SOUTH AMERICAN 1969', 'Guyana', "gelSAm69", ("EPSG", 1872)),  # 228
    ('SOUTH AMERICAN 1969', 'Paraguay', "gelSAm69", ("EPSG", 1873)),  # 229
    ('SOUTH AMERICAN 1969', 'Peru', "gelSAm69", ("EPSG", 1874)),  # 230
    ('SOUTH AMERICAN 1969', 'South America', "gelSAm69", ("EPSG", 1864)),  # 231
    ('SOUTH AMERICAN 1969', 'Trinidad', "gelSAm69", ("EPSG", 1875)),  # 232
    ('SOUTH AMERICAN 1969', 'Venezuela', "gelSAm69", ("EPSG", 1876)),  # 233
    ('SAO BRAZ', 'Santa Maria Islands', "gelInt24", ("EPSG", 1885)),  # 234
    ('SAPPER HILL 1943 (2000 adj),', 'Falkland Islands', "gelInt24", ("EPSG", 1225)),  # 235
    ('SCHWARZECK', 'Namibia', "gelBess41Nam", ("EPSG", 1226)),  # 236
    ('SOUTH EAST ISLAND', 'Seychelles', "gelClrk80", ("EPSG", 6914)),  # 237
    ('SOVIET GEODETIC SYSTEM 85', 'Russia', "gelSGS85", NONE),  # 238
    ('PZ90 (GLONASS),', 'Russia', "gelPZ90", ("EPSG", 1244)),  # 239
    ('SELVAGEM GRANDE 1938', 'Salvage Island', "gelInt24", ("EPSG", 1965)),  # 240
    ('DOS 71/4', 'St Helena', "gelInt24", ("EPSG", 15798)),  # 241
    ('SIERRA LEONE DATUM 1960', 'Sierra Leone', "gelClrk80", ("EPSG", 1614)),  # 242
    ('SIRGAS', 'South America', "gelWGS84", WGS),  # 243
    ('SOUTH ASIA', 'Singapore', "gelModifFish60", ("ESRI", 108269)),  # 244
    ('S-42 (PULKOVO 1942),', 'Albania', "gelKrass40", ("EPSG", 15999)),  # 245
    ('S-42 (PK42),', 'Czechoslavakia', "gelKrass40", ("EPSG", 15998)),  # 246
    ('S-42 (PULKOVO 1942),', 'Hungary', "gelKrass40", ("EPSG", 15996)),  # 247
    ('S-42 (PULKOVO 1942),', 'Latvia', "gelKrass40", ("EPSG", 1290)),  # 248
    ('S-42 (PK 1942),', 'Kazakhstan', "gelKrass40", ("EPSG", 1291)),  # 249
    ('SYSTEM 1942/58 (PULKOVO 1942),', 'Poland', "gelKrass40", ("EPSG", 1645)),  # 250
    ('S-42 (PULKOVO 1942),', 'Poland', "gelKrass40", ("EPSG", 15997)),  # 251
    ('S-42 (PULKOVO 1942),', 'Romania', "gelKrass40", ("EPSG", 15497)),  # 252
    ('S-42 (PULKOVO 1942),', 'Romania', "gelKrass40", ("EPSG", 15995)),  # 253
    ('S-42 (PULKOVO 1942),', 'Afghanistan', "gelKrass40", ("EPSG", 15865, FALLBACK)),  # 254
    ('TANANARIVE OBSERVATORY', 'Madagascar', "gelInt24", ("EPSG", 1227)),  # 255
    ('TRISTAN ASTRO 1968', 'Tristan da Cunha', "gelInt24", ("EPSG", 15816)),  # 256
    ('TETE', 'Mozambique', "gelClrk66", ("EPSG", 1683)),  # 257
    ('TIMBALAI 1948 (Everest),', 'Malaysia E & Brunei', "gelEverest", ("EPSG", 1228)),  # 258
    ('TIMBALAI 1968,Adj of 1948', 'Malaysia E & Brunei', "gelBess41", NONE),  # 259
    ('TIMBALAI 1968, Adj of 1948', 'Malaysia E & Brunei', "gelEverest", ("EPSG", 5249)),  # 260
    ('TIMBALAI 1948 (Bessel),', 'Malaysia E & Brunei', "gelBess41", NONE),  # 261
    ('TOKYO', 'Japan', "gelBess41", ("EPSG", 1231)),  # 262
    ('TOKYO', 'South Korea', "gelBess41", ("EPSG", 1305)),  # 263
    ('TOKYO', 'Japan - Okinawa', "gelBess41", ("EPSG", 1233)),  # 264
    ('TERN ISLAND (FRIG), 1961', 'Antarctica', "gelInt24", ("EPSG", 15795)),  # 265
    ('VOIROL 1875', 'Algeria', "gelClrk80IGN", ("EPSG", 1294)),  # 266
    ('WAKE ISLAND ASTRO 1952', 'Wake Island', "gelInt24", ("EPSG", 15823)),  # 267
    ('WORLD GEODETIC SYSTEM 1972', 'World', "gelWGS72", ("EPSG", 1238)),  # 268
    ('WORLD GEODETIC SYSTEM 1984', 'World', "gelWGS84", WGS),  # 269
    ('YACARE ', 'Uruguay', "gelInt24", ("EPSG", 1234)),  # 270
    ('ZANDERIJ', 'Suriname', "gelInt24", ("EPSG", 1235)),  # 271

]

ARCSEC = math.pi / 648000.0


def fetch(db, auth, code):
    row = db.execute(
        "SELECT h.method_code, h.tx, h.ty, h.tz, t.conv_factor, h.rx, h.ry, h.rz, r.conv_factor, "
        "h.scale_difference, s.conv_factor, h.target_crs_code, h.deprecated "
        "FROM helmert_transformation_table h "
        "JOIN unit_of_measure t ON t.auth_name = h.translation_uom_auth_name AND t.code = h.translation_uom_code "
        "LEFT JOIN unit_of_measure r ON r.auth_name = h.rotation_uom_auth_name AND r.code = h.rotation_uom_code "
        "LEFT JOIN unit_of_measure s ON s.auth_name = h.scale_difference_uom_auth_name "
        "AND s.code = h.scale_difference_uom_code "
        "WHERE h.auth_name = ? AND h.code = ?",
        (auth, str(code)),
    ).fetchone()
    if row is None:
        sys.exit(f"{auth}:{code} not in the database")
    method, tx, ty, tz, tconv, rx, ry, rz, rconv, ds, sconv, target, _deprecated = row
    if str(target) != "4326":
        sys.exit(f"{auth}:{code} does not end in WGS 84")
    t = [v * tconv for v in (tx, ty, tz)]
    if str(method) == "9603":
        return t + [0.0, 0.0, 0.0, 0.0]
    if str(method) not in ("9606", "9607"):
        sys.exit(f"{auth}:{code}: method {method} is no plain seven-parameter shift")
    rot = [v * rconv / ARCSEC for v in (rx, ry, rz)]
    if str(method) == "9607":
        rot = [-v for v in rot]
    return t + [ds * sconv * 1e6] + rot


def literal(v):
    v = round(v, 7) + 0.0
    text = repr(v)
    if "e" in text:
        text = format(v, ".7f").rstrip("0")
    if text.endswith("."):
        text += "0"
    return text if "." in text or "e" in text else text + ".0"


def digits(v):
    text = repr(float(v))
    return len(text.split(".")[1]) if "." in text and not text.endswith(".0") else 0


def check_fixed(db, index, values, code):
    if code is None:
        return
    epsg = fetch(db, "EPSG", code)
    for mine, theirs in zip(values, epsg):
        # Agreement to the last digit written (one unit of slack for rounding the other way).
        tol = 1.01 * 10.0 ** -digits(mine)
        if abs(mine - theirs) > tol:
            sys.exit(f"row {index}: {values} disagrees with EPSG:{code} {epsg}")


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    dbpath = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/proj/proj.db"
    out = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "qel" / "geo" / "Qel_geobasics" / "datums_table.cpp"
    assert len(DATUMS) == 271
    db = sqlite3.connect(f"file:{dbpath}?mode=ro", uri=True)
    lines = []
    for index, (name, area, ellipsoid, source) in enumerate(DATUMS, start=1):
        assert len(name) <= 33 and len(area) <= 35, index
        note = ""
        if index in FIXED:
            values, code = FIXED[index]
            check_fixed(db, index, values, code)
            values = [float(v) for v in values]
        elif source == WGS:
            values = [0.0] * 7
        elif source == NONE:
            values = [0.0] * 7
            note = "  // no published parameters"
        else:
            values = fetch(db, source[0], source[1])
            note = f"  // {source[0]}:{source[1]}"
            if len(source) > 2:
                note += ", the datum's general shift"
        body = ", ".join(literal(v) for v in values)
        lines.append(f'    {{"{name}", "{area}", {ellipsoid}, {body}}},{note}')
    text = (
        "// Generated by tools/gen_geodatums.py from PROJ's proj.db; edit the script, not this file.\n"
        "// Fields: name, area, ellipsoid, dX, dY, dZ (m), scale (ppm), rX, rY, rZ (arc seconds,\n"
        "// position-vector rotations).\n"
        "// clang-format off\n"
        '#include "qel/geo/Qel_geobasics/internal/datums.h"\n\n'
        "namespace qel::geobasics_internal {\n\n"
        "const TGeoDatum GeoDatumData[kNumDatums] = {\n" + "\n".join(lines) + "\n};\n\n"
        "}  // namespace qel::geobasics_internal\n"
    )
    out.write_text(text)


if __name__ == "__main__":
    main()
