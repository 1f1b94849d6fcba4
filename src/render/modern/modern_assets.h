// The style sheet and the script that every modern page carries inline, so
// that a page asks for nothing outside itself and works from a disk and
// offline.
//
// The style: the reader's light or dark preference; cells that wrap, so
// that at 360 pixels the page itself never scrolls sideways (the banner
// scrolls in its own box); the sixteen text-mode colours as fg0-fgF and
// bg0-bgF; a print form without the search field. The table's rows are
// flex boxes of fixed column widths, not a table layout, so that each
// <tbody> block of rows but the first can wait to be laid out until it
// comes near the view (content-visibility); printed, every block is.
//
// The script: each column header becomes a button that sorts by its column,
// ascending and then descending, with aria-sort on the sorted header (texts
// without regard to case, sizes by data-bytes, dates by the datetime of
// their time element, empty values last); the search field is shown and
// leaves out the file rows whose name and description do not hold the typed
// text, and #shown says how many of how many files are shown. Heading rows
// are left out once the table is sorted or filtered, since they head no
// longer what follows them. Without scripts the page is the table in
// listing order.
//
// The script is written for tables of tens of thousands of rows, which the
// style lays out only near the view (their <tbody> blocks skip the rest):
// - rows is the order shown (the listing's, then the sort's); each block
//   hosts as many rows of it as the page gave it, and holds those of them
//   that are shown. A row not shown is taken out of the page rather than
//   hidden by style: the accessibility tree of a block that is not laid out
//   does not follow its style, but it follows its rows. A block with
//   nothing to show is hidden whole, so that it takes no room.
// - a sort fills every block anew; the search takes out and puts back only
//   the rows whose state changes, each at its place.
// - a text column's order is worked out once as numbers (ranksOf): the
//   texts are sorted by keys made of each character's place in the
//   collator's order of the characters they hold (their lower case when
//   that order is the same), far quicker than the collator on whole texts;
//   the collator then checks each pair of neighbours, which gives the
//   numbers for equal texts, and sorts alone if any pair is out of order.
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

inline constexpr std::string_view modernStyle = R"css(
:root{color-scheme:light dark;--page:#fcfcfa;--text:#1c1c1c;--muted:#555;--line:#d6d6d0;--head:#ecece6;--link:#0645ad;--visited:#5b3596}
@media (prefers-color-scheme:dark){:root{--page:#121212;--text:#e8e8e8;--muted:#aaa;--line:#3b3b3b;--head:#202020;--link:#8ab4f8;--visited:#c9a0ff}}
*{box-sizing:border-box}
body{margin:0;background:var(--page);color:var(--text);font:1rem/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif}
main{max-width:72rem;margin:0 auto;padding:.75rem}
a{color:var(--link)}a:visited{color:var(--visited)}
pre.banner{margin:0 0 1rem;padding:.5rem .75rem;overflow-x:auto;background:#000;color:#aaa;border-radius:4px;font:.875rem/1.15 ui-monospace,"DejaVu Sans Mono","Cascadia Mono",Consolas,monospace}
.filter{display:flex;flex-wrap:wrap;align-items:center;gap:.25rem .75rem;margin:0 0 .75rem}
.filter[hidden]{display:none}
.filter input{flex:1 1 12rem;max-width:28rem;min-width:0;padding:.3rem .5rem;font:inherit;color:inherit;background:var(--page);border:1px solid var(--muted);border-radius:4px}
.filter output{color:var(--muted)}
table{display:block;width:100%}
caption{display:block;text-align:left;padding:0 0 .5rem}
caption h1{margin:0;font-size:1.5rem;line-height:1.25}
.updated{color:var(--muted);font-size:.9rem}
thead,tbody{display:block}
tbody+tbody{content-visibility:auto;contain-intrinsic-block-size:auto 300em}
tr{display:flex}
tbody[hidden]{display:none}
th,td{display:block;flex:1 1 0;min-width:0;padding:.3rem .5rem;border-bottom:1px solid var(--line);text-align:left;overflow-wrap:anywhere}
thead th{background:var(--head)}
th.name,td.name{flex:0 0 10rem}th.size,td.size,th.files,td.files{flex:0 0 6rem}th.date,td.date{flex:0 0 6.5rem}
th.size,td.size,th.files,td.files{text-align:right}
td.date{white-space:nowrap}
tr.heading td{padding-top:.8rem;font-weight:600}
th button{width:100%;margin:0;padding:0;border:0;background:none;font:inherit;color:inherit;text-align:inherit;cursor:pointer}
th button:focus-visible{outline:2px solid var(--link);outline-offset:2px}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
.back{margin:1rem 0}
footer{margin-top:1.5rem;padding-top:.5rem;border-top:1px solid var(--line);color:var(--muted);font-size:.875rem}
@media (max-width:40rem){main{padding:.5rem}body{font-size:.875rem}th,td{padding:.25rem .3rem}th.name,td.name{flex-basis:30%}th.size,td.size,th.files,td.files{flex-basis:18%}th.date,td.date{flex-basis:22%}td.date{white-space:normal}}
@media print{.filter{display:none}tbody+tbody{content-visibility:visible}tr{break-inside:avoid}th[aria-sort] button::after{content:none}pre.banner{overflow:visible;white-space:pre-wrap}a{color:inherit}}
.fg0{color:#000}.fg1{color:#00a}.fg2{color:#0a0}.fg3{color:#0aa}.fg4{color:#a00}.fg5{color:#a0a}.fg6{color:#a50}.fg7{color:#aaa}
.fg8{color:#555}.fg9{color:#55f}.fgA{color:#5f5}.fgB{color:#5ff}.fgC{color:#f55}.fgD{color:#f5f}.fgE{color:#ff5}.fgF{color:#fff}
.bg0{background:#000}.bg1{background:#00a}.bg2{background:#0a0}.bg3{background:#0aa}.bg4{background:#a00}.bg5{background:#a0a}.bg6{background:#a50}.bg7{background:#aaa}
.bg8{background:#555}.bg9{background:#55f}.bgA{background:#5f5}.bgB{background:#5ff}.bgC{background:#f55}.bgD{background:#f5f}.bgE{background:#ff5}.bgF{background:#fff}
)css";

inline constexpr std::string_view modernScript = R"js(
(function () {
  "use strict";
  var table = document.querySelector("main table");
  if (!table || !table.tHead || !table.tBodies.length) return;
  var blocks = Array.from(table.tBodies);
  var sizes = blocks.map(function (block) { return block.rows.length; });
  var rows = [];
  blocks.forEach(function (block) { rows.push.apply(rows, block.rows); });
  var files = [];
  var headings = [];
  var fileAt = new Map();
  rows.forEach(function (row) {
    if (row.classList.contains("heading")) return headings.push(row);
    fileAt.set(row, files.length);
    files.push(row);
  });
  var headers = Array.from(table.tHead.rows[0].cells);
  var search = document.getElementById("filter");
  var shown = document.getElementById("shown");
  var collator = new Intl.Collator(undefined, { sensitivity: "base" });
  var texts = [];
  var keys = [];
  var haystacks;
  var matching;
  var sortedBy = -1;
  var descending = false;

  function columnOf(name) {
    for (var at = 0; at < headers.length; ++at) if (headers[at].classList.contains(name)) return at;
    return -1;
  }

  function textsOf(column) {
    return texts[column] || (texts[column] = files.map(function (row) {
      var cell = row.cells[column];
      return cell ? cell.textContent : null;
    }));
  }

  // The collator's order of texts as numbers, equal texts equal (see above).
  function ranksOf(values) {
    var chars = {};
    values.forEach(function (text) { for (var at = 0; text && at < text.length; ++at) chars[text[at]] = 1; });
    var alphabet = Object.keys(chars).sort(collator.compare);
    var code = {};
    var lower = true;
    alphabet.forEach(function (char, at) {
      var prior = alphabet[at - 1];
      var c = at ? collator.compare(prior, char) : 1;
      code[char] = c ? String.fromCharCode(at + 32) : code[prior];
      if (at && (c ? prior.toLowerCase() >= char.toLowerCase() : prior.toLowerCase() !== char.toLowerCase())) lower = false;
    });
    var fast = values.map(function (text) {
      if (text === null || lower) return text && text.toLowerCase();
      for (var key = "", at = 0; at < text.length; ++at) key += code[text[at]];
      return key;
    });
    var order = [];
    var ranks = values.map(function (text, at) { if (text !== null) order.push(at); return null; });
    for (var pass = 0; pass < 2; ++pass) {
      order.sort(pass ? function (a, b) { return collator.compare(values[a], values[b]); } : function (a, b) { return fast[a] < fast[b] ? -1 : fast[a] > fast[b] ? 1 : a - b; });
      for (var rank = 0, at = 0; at < order.length; ++at) {
        var c = at ? collator.compare(values[order[at - 1]], values[order[at]]) : 0;
        if (c > 0) break;
        ranks[order[at]] = rank += c < 0;
      }
      if (at === order.length) break;
    }
    return ranks;
  }

  function keyOf(row, column, kind) {
    var cell = row.cells[column];
    var value = cell && (kind === "number" ? cell.getAttribute("data-bytes") || cell.getAttribute("data-count") : (cell = cell.querySelector("time")) && cell.getAttribute("datetime"));
    return value ? (kind === "number" ? Number(value) : value) : null;
  }

  // A file row is shown while it matches, a heading row while unsorted and
  // unsearched.
  function shows(row) {
    var at = fileAt.get(row);
    return at === undefined ? sortedBy < 0 && !matching : !matching || matching[at];
  }

  // Puts into each block the shown rows of its share of the order (see
  // above), every block anew when the order moved.
  function place(moved) {
    var end = 0;
    blocks.forEach(function (block, k) {
      var hosted = rows.slice(end, end += sizes[k]);
      var shown = hosted.filter(shows);
      if (moved) {
        block.replaceChildren.apply(block, shown);
      } else {
        var next = block.firstChild;
        hosted.forEach(function (row) {
          var held = row.parentNode === block;
          if (held) next = row.nextSibling;
          if (held && !shows(row)) block.removeChild(row);
          else if (!held && shows(row)) block.insertBefore(row, next);
        });
      }
      if (block.hidden !== !shown.length) block.hidden = !shown.length;
    });
  }

  function sortBy(column) {
    var header = headers[column];
    var kind = header.getAttribute("data-sort");
    descending = sortedBy === column ? !descending : false;
    sortedBy = column;
    var values = keys[column] || (keys[column] = kind === "text" ? ranksOf(textsOf(column)) : files.map(function (row) { return keyOf(row, column, kind); }));
    var order = files.map(function (row, at) { return at; });
    order.sort(function (a, b) {
      var x = values[a];
      var y = values[b];
      if (x === null || y === null) return x === y ? a - b : x === null ? 1 : -1;
      var c = x < y ? -1 : x > y ? 1 : 0;
      return (descending ? -c : c) || a - b;
    });
    rows = order.map(function (at) { return files[at]; }).concat(headings);
    place(true);
    headers.forEach(function (other) { if (other !== header) other.removeAttribute("aria-sort"); });
    header.setAttribute("aria-sort", descending ? "descending" : "ascending");
  }

  function filterRows() {
    var needle = search.value.toLowerCase();
    var count = 0;
    matching = needle && haystacks.map(function (text) { return text.indexOf(needle) >= 0 && ++count > 0; });
    shown.textContent = (needle ? count : files.length) + " of " + files.length + " files shown";
    place(false);
  }

  headers.forEach(function (header, column) {
    if (!header.hasAttribute("data-sort")) return;
    var button = document.createElement("button");
    button.type = "button";
    while (header.firstChild) button.appendChild(header.firstChild);
    header.appendChild(button);
    button.addEventListener("click", function () { sortBy(column); });
  });

  if (search && shown) {
    var names = textsOf(columnOf("name"));
    var notes = textsOf(columnOf("desc"));
    haystacks = files.map(function (row, at) { return ((names[at] || "") + "\n" + (notes[at] || "")).toLowerCase(); });
    search.addEventListener("input", filterRows);
    search.parentNode.hidden = false;
    filterRows();
  }
})();
)js";

// The most the script may weigh: it is part of every page, a big one
// included, and must stay small next to the rows.
inline constexpr std::size_t largestModernScript = 6 * 1024;

}  // namespace dirlume
