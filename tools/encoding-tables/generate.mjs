// Generates the host's text-decoder tables from the WHATWG Encoding Standard:
//   host/files/encoding_tables.h, host/files/encoding_tables.cpp  (labels, single-byte indexes)
//   host/files/tests/decode_vectors.inc                           (differential test vectors)
//
// Run: cd tools/encoding-tables && npm ci && node generate.mjs
//
// Source of truth. Every byte is decoded with a TextDecoder running in Node. Node's built-in
// TextDecoder (v20, ICU-backed) is not exact for every legacy encoding: it decodes windows-1252
// as ISO-8859-1 (0x80 gives U+0080, not U+20AC), maps the unassigned bytes of windows-874 to
// private-use characters, and lacks iso-8859-16 and x-user-defined. So the tables come from
// @exodus/bytes' TextDecoder, a pure-JavaScript implementation of the Standard, and each one is
// checked against the Standard's own index arrays as shipped in @sinonjs/text-encoding and
// against a few hand-checked code points. The script prints where Node's built-in decoder
// disagrees, so the reason stays visible when Node is updated. Any other disagreement stops it.
import { writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { TextDecoder as StandardDecoder, normalizeEncoding } from '@exodus/bytes/encoding.js'

const require = createRequire(import.meta.url)
const indexes = require('@sinonjs/text-encoding/lib/encoding-indexes.js')['encoding-indexes']

const here = dirname(fileURLToPath(import.meta.url))
const filesDir = join(here, '..', '..', 'host', 'files')

// The Standard's encodings with every label, in the order of its "Names and labels" table,
// single-byte encodings first so that their tables can be indexed by the enumerator.
const singleByte = {
  ibm866: ['866', 'cp866', 'csibm866', 'ibm866'],
  'iso-8859-2': ['csisolatin2', 'iso-8859-2', 'iso-ir-101', 'iso8859-2', 'iso88592', 'iso_8859-2', 'iso_8859-2:1987', 'l2', 'latin2'],
  'iso-8859-3': ['csisolatin3', 'iso-8859-3', 'iso-ir-109', 'iso8859-3', 'iso88593', 'iso_8859-3', 'iso_8859-3:1988', 'l3', 'latin3'],
  'iso-8859-4': ['csisolatin4', 'iso-8859-4', 'iso-ir-110', 'iso8859-4', 'iso88594', 'iso_8859-4', 'iso_8859-4:1988', 'l4', 'latin4'],
  'iso-8859-5': ['csisolatincyrillic', 'cyrillic', 'iso-8859-5', 'iso-ir-144', 'iso8859-5', 'iso88595', 'iso_8859-5', 'iso_8859-5:1988'],
  'iso-8859-6': ['arabic', 'asmo-708', 'csiso88596e', 'csiso88596i', 'csisolatinarabic', 'ecma-114', 'iso-8859-6', 'iso-8859-6-e', 'iso-8859-6-i', 'iso-ir-127', 'iso8859-6', 'iso88596', 'iso_8859-6', 'iso_8859-6:1987'],
  'iso-8859-7': ['csisolatingreek', 'ecma-118', 'elot_928', 'greek', 'greek8', 'iso-8859-7', 'iso-ir-126', 'iso8859-7', 'iso88597', 'iso_8859-7', 'iso_8859-7:1987', 'sun_eu_greek'],
  'iso-8859-8': ['csiso88598e', 'csisolatinhebrew', 'hebrew', 'iso-8859-8', 'iso-8859-8-e', 'iso-ir-138', 'iso8859-8', 'iso88598', 'iso_8859-8', 'iso_8859-8:1988', 'visual'],
  'iso-8859-8-i': ['csiso88598i', 'iso-8859-8-i', 'logical'],
  'iso-8859-10': ['csisolatin6', 'iso-8859-10', 'iso-ir-157', 'iso8859-10', 'iso885910', 'l6', 'latin6'],
  'iso-8859-13': ['iso-8859-13', 'iso8859-13', 'iso885913'],
  'iso-8859-14': ['iso-8859-14', 'iso8859-14', 'iso885914'],
  'iso-8859-15': ['csisolatin9', 'iso-8859-15', 'iso8859-15', 'iso885915', 'iso_8859-15', 'l9'],
  'iso-8859-16': ['iso-8859-16'],
  'koi8-r': ['cskoi8r', 'koi', 'koi8', 'koi8-r', 'koi8_r'],
  'koi8-u': ['koi8-ru', 'koi8-u'],
  macintosh: ['csmacintosh', 'mac', 'macintosh', 'x-mac-roman'],
  'windows-874': ['dos-874', 'iso-8859-11', 'iso8859-11', 'iso885911', 'tis-620', 'windows-874'],
  'windows-1250': ['cp1250', 'windows-1250', 'x-cp1250'],
  'windows-1251': ['cp1251', 'windows-1251', 'x-cp1251'],
  'windows-1252': ['ansi_x3.4-1968', 'ascii', 'cp1252', 'cp819', 'csisolatin1', 'ibm819', 'iso-8859-1', 'iso-ir-100', 'iso8859-1', 'iso88591', 'iso_8859-1', 'iso_8859-1:1987', 'l1', 'latin1', 'us-ascii', 'windows-1252', 'x-cp1252'],
  'windows-1253': ['cp1253', 'windows-1253', 'x-cp1253'],
  'windows-1254': ['cp1254', 'csisolatin5', 'iso-8859-9', 'iso-ir-148', 'iso8859-9', 'iso88599', 'iso_8859-9', 'iso_8859-9:1989', 'l5', 'latin5', 'windows-1254', 'x-cp1254'],
  'windows-1255': ['cp1255', 'windows-1255', 'x-cp1255'],
  'windows-1256': ['cp1256', 'windows-1256', 'x-cp1256'],
  'windows-1257': ['cp1257', 'windows-1257', 'x-cp1257'],
  'windows-1258': ['cp1258', 'windows-1258', 'x-cp1258'],
  'x-mac-cyrillic': ['x-mac-cyrillic', 'x-mac-ukrainian'],
  // Not a legacy single-byte encoding in the Standard's sense, but its decoder is one byte to one
  // code point, so it shares the table form.
  'x-user-defined': ['x-user-defined'],
}
const others = {
  'utf-8': ['unicode-1-1-utf-8', 'unicode11utf8', 'unicode20utf8', 'utf-8', 'utf8', 'x-unicode20utf8'],
  'utf-16be': ['unicodefffe', 'utf-16be'],
  'utf-16le': ['csunicode', 'iso-10646-ucs-2', 'ucs-2', 'unicode', 'unicodefeff', 'utf-16', 'utf-16le'],
  gbk: ['chinese', 'csgb2312', 'csiso58gb231280', 'gb2312', 'gb_2312', 'gb_2312-80', 'gbk', 'iso-ir-58', 'x-gbk'],
  gb18030: ['gb18030'],
  big5: ['big5', 'big5-hkscs', 'cn-big5', 'csbig5', 'x-x-big5'],
  'euc-jp': ['cseucpkdfmtjapanese', 'euc-jp', 'x-euc-jp'],
  'iso-2022-jp': ['csiso2022jp', 'iso-2022-jp'],
  shift_jis: ['csshiftjis', 'ms932', 'ms_kanji', 'shift-jis', 'shift_jis', 'sjis', 'windows-31j', 'x-sjis'],
  'euc-kr': ['cseuckr', 'csksc56011987', 'euc-kr', 'iso-ir-149', 'korean', 'ks_c_5601-1987', 'ks_c_5601-1989', 'ksc5601', 'ksc_5601', 'windows-949'],
  replacement: ['csiso2022kr', 'hz-gb-2312', 'iso-2022-cn', 'iso-2022-cn-ext', 'iso-2022-kr', 'replacement'],
}
const encodings = { ...singleByte, ...others }

const fail = (msg) => {
  console.error(`generate: ${msg}`)
  process.exit(1)
}

// --- labels ---------------------------------------------------------------------------------
const labels = []
for (const [name, list] of Object.entries(encodings)) {
  for (const label of list) {
    const resolved = normalizeEncoding(label)
    if (resolved !== name) fail(`label ${label}: the Standard's decoder says ${resolved}, the table ${name}`)
    // Labels are matched without regard to ASCII case and surrounding ASCII white space.
    if (normalizeEncoding(`\t ${label.toUpperCase()}\n\f\r`) !== name) fail(`label ${label}: not found padded`)
    labels.push([label, name])
  }
}
if (labels.length !== 228) fail(`expected 228 labels, found ${labels.length}`)
const byteCompare = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))
labels.sort((a, b) => byteCompare(a[0], b[0]))
for (let i = 1; i < labels.length; i++) if (labels[i - 1][0] === labels[i][0]) fail(`duplicate label ${labels[i][0]}`)

const builtinLabelNotes = []
for (const [label, name] of labels) {
  let builtin
  try {
    builtin = new TextDecoder(label).encoding
  } catch {
    builtin = 'unsupported'
  }
  if (builtin !== name) builtinLabelNotes.push(`${label} (${builtin})`)
}

// --- single-byte tables -------------------------------------------------------------------
const decodeOne = (Decoder, name, byte) => {
  try {
    return [...new Decoder(name).decode(Uint8Array.of(byte))].map((c) => c.codePointAt(0))
  } catch {
    return null
  }
}

const handChecked = [
  // windows-1252: the five bytes other converters leave undefined map to C1 controls.
  ['windows-1252', 0x80, 0x20ac], ['windows-1252', 0x81, 0x0081], ['windows-1252', 0x8d, 0x008d],
  ['windows-1252', 0x8f, 0x008f], ['windows-1252', 0x90, 0x0090], ['windows-1252', 0x9d, 0x009d],
  ['windows-1252', 0x9f, 0x0178], ['windows-1252', 0xa0, 0x00a0], ['windows-1252', 0xff, 0x00ff],
  ['windows-1258', 0xc3, 0x0102], ['windows-1258', 0xcc, 0x0300], ['windows-1258', 0xd2, 0x0309],
  ['windows-1258', 0xde, 0x0303], ['windows-1258', 0xf2, 0x0323], ['windows-1258', 0xfe, 0x20ab],
  ['windows-874', 0xdb, 0xfffd], ['windows-1253', 0xaa, 0xfffd], ['windows-1255', 0xca, 0x05ba],
  ['koi8-u', 0xae, 0x045e], ['x-user-defined', 0x80, 0xf780], ['x-user-defined', 0xff, 0xf7ff],
]

const tables = {}
const builtinByteNotes = []
for (const name of Object.keys(singleByte)) {
  for (let b = 0; b < 0x80; b++) {
    const cps = decodeOne(StandardDecoder, name, b)
    if (cps?.length !== 1 || cps[0] !== b) fail(`${name}: byte ${b} is not ASCII`)
  }
  const high = []
  for (let b = 0x80; b < 0x100; b++) {
    const cps = decodeOne(StandardDecoder, name, b)
    if (cps?.length !== 1 || cps[0] > 0xffff) fail(`${name}: byte ${b} decodes to ${cps}`)
    const cp = cps[0]
    let expected
    if (name === 'x-user-defined') {
      expected = 0xf780 + b - 0x80
    } else {
      const index = indexes[name === 'iso-8859-8-i' ? 'iso-8859-8' : name]
      if (!index) fail(`no index for ${name}`)
      expected = index[b - 0x80] ?? 0xfffd
    }
    if (cp !== expected) fail(`${name}: byte ${b.toString(16)} gives ${cp.toString(16)}, index ${expected.toString(16)}`)
    const builtin = decodeOne(TextDecoder, name, b)
    if (!builtin) {
      if (b === 0x80) builtinByteNotes.push(`${name}: unsupported`)
    } else if (builtin.length !== 1 || builtin[0] !== cp) {
      builtinByteNotes.push(`${name} 0x${b.toString(16)}: U+${builtin.map((c) => c.toString(16)).join('+')} (Standard U+${cp.toString(16)})`)
    }
    high.push(cp)
  }
  tables[name] = high
}
for (const [name, byte, cp] of handChecked) {
  if (tables[name][byte - 0x80] !== cp) fail(`hand-checked ${name} 0x${byte.toString(16)} != U+${cp.toString(16)}`)
}

// --- differential vectors -----------------------------------------------------------------
// Deterministic pseudo-random byte strings, biased towards the bytes that matter for each decoder.
let seed = 0x9e3779b9
const rand = () => {
  seed ^= seed << 13
  seed >>>= 0
  seed ^= seed >>> 17
  seed ^= seed << 5
  seed >>>= 0
  return seed
}
const pick = (list) => list[rand() % list.length]
const vectorCases = []
const utf16Bytes = [0x00, 0x41, 0xd8, 0xdb, 0xdc, 0xdf, 0xff, 0xfe, 0x3d, 0xd7, 0xe0]
const utf8Bytes = [0x41, 0x80, 0xbf, 0xa0, 0x9f, 0x8f, 0x90, 0xc0, 0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff]
for (let i = 0; i < 150; i++) {
  const n = rand() % 9
  vectorCases.push(['utf-16le', Array.from({ length: n }, () => pick(utf16Bytes))])
  vectorCases.push(['utf-16be', Array.from({ length: n }, () => pick(utf16Bytes))])
  vectorCases.push(['utf-8', Array.from({ length: n }, () => pick(utf8Bytes))])
}
for (const name of ['windows-1252', 'windows-1258', 'windows-874', 'iso-8859-8-i', 'koi8-u', 'x-user-defined']) {
  vectorCases.push([name, Array.from({ length: 24 }, () => rand() & 0xff)])
}
vectorCases.push(['replacement', []], ['replacement', [0x41]], ['replacement', [0x1b, 0x24, 0x29, 0x43]])

const decodeVector = (name, bytes) => {
  if (name === 'replacement') return bytes.length ? '\ufffd' : ''
  return new StandardDecoder(name, { ignoreBOM: true }).decode(Uint8Array.from(bytes))
}

// --- output ---------------------------------------------------------------------------------
const enumName = (name) => {
  const parts = name.split(/[-_]/)
  let out = ''
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i]
    if (i > 0 && /^\d/.test(p) && /\d$/.test(parts[i - 1])) out += '_'
    out += p[0].toUpperCase() + p.slice(1)
  }
  return out
}
const names = Object.keys(encodings)
const hex4 = (cp) => `0x${cp.toString(16).toUpperCase().padStart(4, '0')}`
const cBytes = (bytes) => `"${bytes.map((b) => `\\x${b.toString(16).padStart(2, '0')}`).join('')}"`
const banner = '// Generated by tools/encoding-tables/generate.mjs from the WHATWG Encoding Standard; do not edit.\n'

const header = `${banner}#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvena::files::encoding {

// Every encoding of the Standard; the single-byte ones come first so that their position is
// also the row of kSingleByteHigh.
enum class Encoding : uint8_t {
${names.map((n) => `  ${enumName(n)},`).join('\n')}
};

inline constexpr size_t kEncodingCount = ${names.length};
inline constexpr size_t kSingleByteCount = ${Object.keys(singleByte).length};

// The Standard's name of each encoding, by enumerator.
extern const std::string_view kEncodingNames[kEncodingCount];

struct Label {
  std::string_view label;  // lower-case ASCII
  Encoding encoding;
};
// Every label, sorted by its bytes.
inline constexpr size_t kLabelCount = ${labels.length};
extern const Label kLabels[kLabelCount];

// Code points of bytes 0x80 to 0xFF (bytes below 0x80 are ASCII in every one of them);
// 0xFFFD where the encoding's index has no code point for the byte.
extern const char16_t kSingleByteHigh[kSingleByteCount][128];

}  // namespace orvena::files::encoding
`

let source = `${banner}#include "files/encoding_tables.h"

namespace orvena::files::encoding {

const std::string_view kEncodingNames[kEncodingCount] = {
${names.map((n) => `    "${n}",`).join('\n')}
};

const Label kLabels[kLabelCount] = {
${labels.map(([l, n]) => `    {"${l}", Encoding::${enumName(n)}},`).join('\n')}
};

const char16_t kSingleByteHigh[kSingleByteCount][128] = {
`
for (const name of Object.keys(singleByte)) {
  source += `    // ${name}\n    {\n`
  const t = tables[name]
  for (let row = 0; row < 128; row += 8) {
    source += `        ${t.slice(row, row + 8).map(hex4).join(', ')},\n`
  }
  source += '    },\n'
}
source += '};\n\n}  // namespace orvena::files::encoding\n'

let vectors = `${banner}// {encoding, input bytes, expected UTF-8}: the Standard's decoder (with replacement, no
// byte-order-mark sniffing) applied to pseudo-random inputs.
`
for (const [name, bytes] of vectorCases) {
  const out = [...Buffer.from(decodeVector(name, bytes), 'utf8')]
  vectors += `{Encoding::${enumName(name)}, std::string_view(${cBytes(bytes)}, ${bytes.length}), std::string_view(${cBytes(out)}, ${out.length})},\n`
}

writeFileSync(join(filesDir, 'encoding_tables.h'), header)
writeFileSync(join(filesDir, 'encoding_tables.cpp'), source)
writeFileSync(join(filesDir, 'tests', 'decode_vectors.inc'), vectors)

console.log(`wrote ${names.length} encodings, ${labels.length} labels, ${vectorCases.length} vectors`)
if (builtinLabelNotes.length) console.log(`note: Node's built-in TextDecoder does not resolve ${builtinLabelNotes.join(', ')}`)
if (builtinByteNotes.length) {
  console.log(`note: Node's built-in TextDecoder differs from the Standard in ${builtinByteNotes.length} places:`)
  for (const n of builtinByteNotes) console.log(`  ${n}`)
}
