// The script of the modern page: each column header becomes a button that
// sorts by its column, ascending and then descending, with aria-sort on the
// sorted header (texts without regard to case, sizes by data-bytes, dates by
// the datetime of their time element, empty values last), and a status line
// (read by screen readers, not shown) says what the sort did: "Sorted by
// size, largest first". The search field is shown and leaves out the file
// rows whose name and description do not hold the typed text, and #shown
// says how many of how many files are shown; it is written only when that
// changes, once the typing has paused (countPause), so that a screen reader
// does not read it out at every key; the link to the board's search, when
// there is one, carries the typed words. Heading rows are left out once the
// table is sorted or filtered, since they head no longer what follows them.
// Without scripts the page is the table in listing order.
//
// The script is written for tables of tens of thousands of rows:
// - rows is the order shown (the listing's, then the sort's); each <tbody>
//   block (a heading's section) hosts as many rows of it as the page gave
//   it, and holds those of them that are shown. A row not shown is taken
//   out of the page, so that the table holds the shown rows alone, for the
//   eye and in the accessibility tree (Chromium keeps a hidden row of a
//   block whose layout waits in its tree). A block with nothing to show is
//   hidden whole.
// - a sort fills every block anew; the search takes out and puts back only
//   the rows whose state changes, each at its place. Sorted, the rows no
//   longer follow their headings: they are moved into blocks of partRows
//   rows (class part), out of the table while they are filled, so that the
//   browser drops and makes their boxes once rather than row by row, and a
//   block whose layout may wait for the view waits whole (page.css, .skim).
//   Nodes go to a call batch at a time: engines cap a call's arguments.
// - a text column's order is worked out once as numbers (ranksOf): the
//   texts are sorted by keys made of each character's place in the
//   collator's order of the characters they hold (their lower case when
//   that order is the same), far quicker than the collator on whole texts;
//   the collator then checks each pair of neighbours, which gives the
//   numbers for equal texts, and sorts alone if any pair is out of order.
// - the texts the search looks in are made once the page has loaded and
//   the browser is idle (or at the first search, if it comes sooner), so
//   that the first frame does not wait for them; a search that neither
//   filtered nor filters touches no row.
//
// Every page carries this file inline from its first empty line on; this
// comment is left out (cmake/embed_text.cmake).

(function () {
  "use strict";
  var table = document.querySelector("main table");
  if (!table || !table.tHead || !table.tBodies.length) return;
  var blocks = Array.from(table.tBodies);
  var sizes = blocks.map(function (block) { return block.rows.length; });
  var rows = [];
  blocks.forEach(function (block) { Array.prototype.forEach.call(block.rows, function (row) { rows.push(row); }); });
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
  var board = document.getElementById("board-search");
  var collator = new Intl.Collator(undefined, { sensitivity: "base" });
  var texts = [];
  var keys = [];
  var haystacks = null;
  var matching;
  var sortedBy = -1;
  var descending = false;
  var countPause = 400;
  var countTimer = 0;
  var countText = "";
  var partRows = 200;
  var parted = false;
  var batch = 8192;
  var status = document.createElement("p");
  status.className = "status";
  status.setAttribute("role", "status");
  table.parentNode.insertBefore(status, table.nextSibling);
  var orders = { text: ["A to Z", "Z to A"], number: ["smallest first", "largest first"], date: ["oldest first", "newest first"] };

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

  function place(moved) {
    var end = 0;
    blocks.forEach(function (block, k) {
      var hosted = rows.slice(end, end += sizes[k]);
      var shown = hosted.filter(shows);
      if (moved) {
        block.textContent = "";
        for (var at = 0; at < shown.length; at += batch) block.append.apply(block, shown.slice(at, at + batch));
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

  function sortRows() {
    blocks.forEach(function (block) { block.remove(); });
    if (!parted) {
      parted = true;
      blocks = [];
      sizes = [];
      for (var at = 0; at < rows.length || !blocks.length; at += partRows) {
        var part = document.createElement("tbody");
        part.className = "part";
        blocks.push(part);
        sizes.push(Math.min(partRows, rows.length - at));
      }
    }
    place(true);
    for (var from = 0; from < blocks.length; from += batch) table.append.apply(table, blocks.slice(from, from + batch));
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
    sortRows();
    headers.forEach(function (other) { if (other !== header) other.removeAttribute("aria-sort"); });
    header.setAttribute("aria-sort", descending ? "descending" : "ascending");
    status.textContent = "Sorted by " + header.textContent.trim().toLowerCase() + ", " + orders[kind][descending ? 1 : 0];
  }

  function writeCount() {
    clearTimeout(countTimer);
    countTimer = 0;
    if (shown.textContent !== countText) shown.textContent = countText;
  }

  function haystacksOf() {
    if (!haystacks) {
      var names = textsOf(columnOf("name"));
      var notes = textsOf(columnOf("desc"));
      haystacks = files.map(function (row, at) { return ((names[at] || "") + "\n" + (notes[at] || "")).toLowerCase(); });
    }
    return haystacks;
  }

  function filterRows() {
    var needle = search.value.toLowerCase();
    var count = 0;
    var was = matching;
    matching = needle && haystacksOf().map(function (text) { return text.indexOf(needle) >= 0 && ++count > 0; });
    countText = (needle ? count : files.length) + " of " + files.length + " files shown";
    if (board) board.search = needle ? "q=" + encodeURIComponent(search.value) : "";
    if (was || matching) place(false);
    clearTimeout(countTimer);
    countTimer = setTimeout(writeCount, countPause);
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
    search.addEventListener("input", filterRows);
    search.parentNode.hidden = false;
    filterRows();
    writeCount();
    window.addEventListener("load", function () { (window.requestIdleCallback || setTimeout)(haystacksOf); });
  }
})();
