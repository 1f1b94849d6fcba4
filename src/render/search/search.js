// The script of the board's search page: the words typed are looked up in
// the index beside the page (search_index.h), loaded a shard at a time as
// scripts, so that the page works from any server and from a disk. A word
// of the query matches the words of the names and descriptions it begins,
// without regard to case or accents (the text folded as the index folds
// it: NFD, the combining marks taken out, lower case); a file is found when
// every word matches. Those whose names hold every word come first, then
// the others, each part in the areas' order and the listing's. #found says
// how many there are (a live region), and the table shows the first of
// them, more at a button's press, each linked to its row on its area's page.
// The query is kept in the address (?q=), so that a link or a bookmark
// opens the page with its results. While a word of one character is still
// being typed (the last of the field, nothing after it) it is left out
// until the next keystroke or Enter, since its matches are in every shard
// of its letter.
//
// Every search page carries this file inline from its first empty line on;
// this comment is left out (cmake/embed_text.cmake).

(function () {
  "use strict";
  var form = document.getElementById("search");
  var input = document.getElementById("q");
  var found = document.getElementById("found");
  var table = document.getElementById("results");
  var more = document.getElementById("more");
  if (!form || !input || !found || !table || !more) return;
  var body = table.tBodies[0];
  var step = 25;
  var rowsPerShard;
  var longest = 32;
  var data = {};
  var waiting = {};
  var shards = {};
  var matches = {};
  var areas = [];
  var recordShards = [];
  var buckets = [];
  var bucketCount;
  var latest = 0;
  var pause;
  var quiet = 150;
  var results = [];
  var showing = 0;

  function arrived(name, value) {
    data[name] = value;
    var calls = waiting[name] || [];
    delete waiting[name];
    calls.forEach(function (call) { call(); });
  }

  // A shard of records is packed (raw DEFLATE in base64): unpacked, its
  // lines are the columns of its rows one after the other (name,
  // description, size, date, the number of a name met again).
  window.dirlumeSearch = function (name, value) {
    if (name.lastIndexOf("r-", 0) !== 0 || typeof value !== "string") return arrived(name, value);
    try {
      var bytes = Uint8Array.from(atob(value), function (c) { return c.charCodeAt(0); });
      var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
      new Response(stream).text().then(function (text) {
        var lines = text.split("\n");
        var count = Math.floor(lines.length / 5);
        arrived(name, function (at) {
          return at < count ? [lines[at], lines[count + at], lines[2 * count + at], lines[3 * count + at], lines[4 * count + at]] : null;
        });
      }, function () { arrived(name, null); });
    } catch (error) {
      arrived(name, null);
    }
  };

  function load(name, done) {
    if (name in data) return done();
    if (waiting[name]) return waiting[name].push(done);
    waiting[name] = [done];
    var script = document.createElement("script");
    script.src = "search/" + name + ".js";
    script.onerror = function () { arrived(name, null); };
    document.head.appendChild(script);
  }

  function loadAll(names, done) {
    var left = names.length;
    if (!left) return done();
    names.forEach(function (name) { load(name, function () { if (--left === 0) done(); }); });
  }

  function fold(text) { return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase(); }

  var wordChar = /[a-z0-9\u0080-\u009f\u00a1-\uffff]/;

  function wordsOf(text) {
    return fold(text).split(/[^a-z0-9\u0080-\u009f\u00a1-\uffff]+/).filter(Boolean).map(function (word) {
      return Array.from(word).slice(0, longest).join("");
    });
  }

  function keyOf(word) {
    return Array.from(word).slice(0, 2).map(function (c) { return /[a-z0-9]/.test(c) ? c : "_"; }).join("");
  }

  function bucketOf(key) {
    for (var bucket = 0, at = 0; at < key.length; ++at) bucket = (bucket * 31 + key.charCodeAt(at)) % bucketCount;
    return bucket;
  }

  // The shards a word's matches are in: its key's, or for a word of one
  // character those of every key that begins with it.
  function bucketsOf(word) {
    var key = keyOf(word);
    var keys = [key];
    if (key.length < 2) "abcdefghijklmnopqrstuvwxyz0123456789_".split("").forEach(function (c) { keys.push(key + c); });
    return keys.map(bucketOf).filter(function (bucket, at, all) { return all.indexOf(bucket) === at && buckets.indexOf(bucket) >= 0; });
  }

  function shardOf(bucket) {
    if (!shards[bucket]) {
      var text = data["w-" + bucket] || "";
      shards[bucket] = text.split(",").filter(Boolean).map(function (entry) {
        var blank = entry.indexOf(" ");
        return [fold(entry.slice(0, blank)), entry.slice(blank + 1)];
      });
    }
    return shards[bucket];
  }

  // The numbers of the word shards: 0-9 a-v end a number, w-z A-Z - _
  // stand for 0 to 31 with more digits after them, least significant first.
  var digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

  function numbersOf(text) {
    var numbers = [];
    for (var at = 0, value = 0, shift = 1; at < text.length; ++at) {
      var digit = digits.indexOf(text.charAt(at));
      if (digit < 32) {
        numbers.push(value + digit * shift);
        value = 0;
        shift = 1;
      } else {
        value += (digit - 32) * shift;
        shift *= 32;
      }
    }
    return numbers;
  }

  // The files a word matches: area * 2^20 + row, each to whether it is in the name.
  function matchesOf(word) {
    if (matches[word]) return matches[word];
    var files = new Map();
    bucketsOf(word).forEach(function (bucket) {
      shardOf(bucket).forEach(function (entry) {
        if (entry[0].lastIndexOf(word, 0) !== 0) return;
        var area = 0;
        entry[1].split(";").forEach(function (group) {
          var numbers = numbersOf(group);
          area += numbers[0];
          var file = area * 1048576;
          for (var at = 1; at < numbers.length; ++at) {
            var n = numbers[at];
            file += n >> 1;
            files.set(file, files.get(file) || n % 2 === 1);
          }
        });
      });
    });
    return (matches[word] = files);
  }

  // Where a file's record is: its shard's name and its place there. An
  // area of more rows than a shard holds has shards of its own, one after
  // the other; a smaller one is in one shard, from its place there on.
  function recordPlace(file) {
    var area = areas[Math.floor(file / 1048576)];
    var row = file % 1048576;
    if (area[3] > rowsPerShard) return [recordShards[area[4] + Math.floor(row / rowsPerShard)][0], row % rowsPerShard];
    return [recordShards[area[4]][0], area[5] + row];
  }

  function recordShard(file) { return recordPlace(file)[0]; }

  // The id of a row, as the area's page has it: "f-" and the name's UTF-8
  // bytes, A-Z a-z 0-9 - . as they are and every other as "_" and two hex
  // digits, and "~N" after a name met again.
  function rowId(name, repeat) {
    var id = "f-";
    new TextEncoder().encode(name).forEach(function (byte) {
      var c = String.fromCharCode(byte);
      id += /[A-Za-z0-9.-]/.test(c) ? c : "_" + (byte < 16 ? "0" : "") + byte.toString(16).toUpperCase();
    });
    return repeat ? id + "~" + repeat : id;
  }

  // The page holding row `row`: page N of area[6] rows has "-N" before the last dot.
  function pageOf(area, row) {
    var n = area[6] ? Math.floor(row / area[6]) + 1 : 1, p = area[2], dot = p.lastIndexOf(".");
    if (dot < 1) dot = p.length;
    return n < 2 ? p : p.slice(0, dot) + "-" + n + p.slice(dot);
  }

  function cell(row, name, content) {
    var td = row.insertCell();
    td.className = name;
    if (content) td.append(content);
    return td;
  }

  function link(address, text) {
    var a = document.createElement("a");
    a.href = address;
    a.textContent = text;
    return a;
  }

  function rowOf(file) {
    var area = areas[Math.floor(file / 1048576)];
    var place = recordPlace(file);
    var record = data[place[0]];
    record = record && record(place[1]);
    var row = document.createElement("tr");
    if (!record) return row;
    cell(row, "name", link(pageOf(area, file % 1048576) + "#" + rowId(record[0], record[4]), record[0]));
    cell(row, "area", link(area[2], area[1]));
    cell(row, "size", record[2] || "");
    var date = cell(row, "date");
    if (record[3]) {
      var time = document.createElement("time");
      time.dateTime = record[3];
      time.textContent = record[3].slice(5, 7) + "-" + record[3].slice(8, 10) + "-" + record[3].slice(2, 4);
      date.append(time);
    }
    cell(row, "desc", record[1]);
    return row;
  }

  function countText(count) {
    return count === 0 ? "No file found" : count === 1 ? "1 file found" : count.toLocaleString("en") + " files found";
  }

  // Shows the results up to `end`, once their shards are there, then calls
  // `then`. Shards not loaded yet are asked for once the typing has paused
  // (the count is shown at once), so that the words typed on the way to a
  // query load no rows that nobody sees.
  function show(end, asked, then, paused) {
    var wanted = results.slice(showing, end);
    var names = wanted.map(recordShard).filter(function (name, at, all) { return all.indexOf(name) === at; });
    if (!paused && names.some(function (name) { return !(name in data); })) {
      table.setAttribute("aria-busy", "true");
      clearTimeout(pause);
      pause = setTimeout(function () { if (asked === latest) show(end, asked, then, true); }, quiet);
      return;
    }
    loadAll(names, function () {
      if (asked !== latest) return;
      table.removeAttribute("aria-busy");
      var rows = wanted.map(rowOf);
      if (!showing) body.replaceChildren.apply(body, rows); else body.append.apply(body, rows);
      showing = end;
      table.hidden = !results.length;
      more.hidden = showing >= results.length;
      if (!more.hidden) {
        more.replaceChildren(button);
        button.textContent = "Show " + Math.min(step, results.length - showing) + " more (" +
          showing.toLocaleString("en") + " of " + results.length.toLocaleString("en") + " shown)";
      }
      if (then) then();
    });
  }

  // The list of the areas is loaded with the first query, so that the page
  // itself loads as fast as a page without scripts.
  function run(typing) {
    load("areas", function () {
      var list = data.areas;
      if (!list) {
        found.textContent = "The index of the search is missing: build the board again";
        return;
      }
      areas = list.areas;
      recordShards = list.shards;
      buckets = list.buckets;
      rowsPerShard = list.rows;
      bucketCount = list.of;
      answer(typing);
    });
  }

  function answer(typing) {
    var asked = ++latest;
    var words = wordsOf(input.value);
    var last = words[words.length - 1];
    var typed = typing && words.length && Array.from(last).length < 2 && wordChar.test(fold(input.value).slice(-1));
    if (typed) words.pop();
    if (!words.length) {
      results = [];
      showing = 0;
      found.textContent = typed ? "Type one more letter, or press Enter" : input.value.trim() ? "Type a letter or a digit" : "";
      table.hidden = more.hidden = true;
      body.replaceChildren();
      return;
    }
    var needed = [];
    words.forEach(function (word) { bucketsOf(word).forEach(function (bucket) { needed.push("w-" + bucket); }); });
    loadAll(needed, function () {
      if (asked !== latest) return;
      var sets = words.map(matchesOf).sort(function (a, b) { return a.size - b.size; });
      var named = [];
      var others = [];
      sets[0].forEach(function (inName, file) {
        for (var at = 1; at < sets.length; ++at) {
          var other = sets[at].get(file);
          if (other === undefined) return;
          inName = inName && other;
        }
        (inName ? named : others).push(file);
      });
      var order = function (a, b) { return a - b; };
      results = named.sort(order).concat(others.sort(order));
      showing = 0;
      found.textContent = countText(results.length);
      show(Math.min(step, results.length), asked);
    });
  }

  var button = document.createElement("button");
  button.type = "button";
  button.addEventListener("click", function () {
    // The first of the rows added takes the focus from the button, which may go.
    var next = body.rows.length;
    show(Math.min(showing + step, results.length), latest, function () {
      var first = body.rows[next] && body.rows[next].querySelector("a");
      if (first) first.focus();
    }, true);
  });

  function remember() {
    try {
      history.replaceState(null, "", input.value ? "?q=" + encodeURIComponent(input.value) : location.pathname);
    } catch (error) {
      // A page from a disk may not change its address in every browser.
    }
  }

  form.addEventListener("submit", function (event) { event.preventDefault(); run(false); });
  input.addEventListener("input", function () { remember(); run(true); });
  form.hidden = false;
  input.value = new URLSearchParams(location.search).get("q") || "";
  if (input.value) run(false);
})();
