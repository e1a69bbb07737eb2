// The main road in the program's own window: WebKitGTK's WebDriver server starts the test
// build of the program on a fresh home folder and drives the window "main" as a person would.
// Every step names itself when it fails and leaves a screenshot of the window behind.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, it } from "node:test";
import { eventually } from "../support/eventually.mjs";
import { DriverServer, Key } from "./webdriver.mjs";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run this suite through ctest`);
  return value;
}

const here = dirname(fileURLToPath(import.meta.url));
const settings = {
  program: required("ORNIFEN_AUTOMATION_PROGRAM"),
  product: required("ORNIFEN_PRODUCT_PROGRAM"),
  webdriver: required("ORNIFEN_WEBDRIVER"),
  requestClose: required("ORNIFEN_REQUEST_CLOSE"),
  xdotool: process.env.ORNIFEN_XDOTOOL || "xdotool",
  sqlite3: process.env.ORNIFEN_SQLITE3 || "sqlite3",
  pageDir: required("ORNIFEN_PAGE_DIR"),
  outputDir: required("ORNIFEN_E2E_OUTPUT"),
};

const origin = "ornifen://localhost";
const seededNotes = ["New Note @ Aug 29, 2024, 10:51:40 AM", "TODO"];
const sampleNote = seededNotes[0];
const editedTitle = "Capitals of Europe";
const blankTheme = "Night Owl";

let home;
let files;
let driver;
let session;

before(async () => {
  rmSync(settings.outputDir, { recursive: true, force: true });
  mkdirSync(settings.outputDir, { recursive: true });
  home = mkdtempSync(join(tmpdir(), "ornifen-window-e2e-"));
  files = {
    database: join(home, ".local", "share", "com.ornifen.dev", "db.sqlite"),
    requests: join(home, "requests.log"),
    exitStatus: join(home, "exit-status"),
    programPid: join(home, "program.pid"),
  };
  const env = {
    ...process.env,
    HOME: home,
    ORNIFEN_REQUEST_LOG: files.requests,
    ORNIFEN_E2E_EXIT_STATUS: files.exitStatus,
    ORNIFEN_E2E_PROGRAM_PID: files.programPid,
  };
  for (const name of ["XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"]) delete env[name];
  await step("the WebDriver server starts the test build and drives its window", async () => {
    driver = await DriverServer.start(settings.webdriver, env);
    session = await startProgram();
  });
});

/** A WebDriver session on a newly started test build of the program. */
const startProgram = () =>
  driver.newSession({
    "webkitgtk:browserOptions": { binary: join(here, "run-program.sh"), args: ["--automation"] },
  });

after(async () => {
  await session?.end().catch(() => {});
  await driver?.stop();
  // The program never outlives the suite, however a step ended (once its exit status is written
  // it has ended, and its process id may belong to another process).
  if (files && existsSync(files.programPid) && !existsSync(files.exitStatus)) {
    const pid = Number(readFileSync(files.programPid, "utf8"));
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  if (driver) writeFileSync(join(settings.outputDir, "program-output.txt"), `${driver.output.join("\n")}\n`);
  if (files && existsSync(files.requests)) copyFileSync(files.requests, join(settings.outputDir, "requests.log"));
  if (home) rmSync(home, { recursive: true, force: true });
});

// ---- steps, pictures and waiting -------------------------------------------------------

async function picture(name) {
  const path = join(settings.outputDir, name);
  writeFileSync(path, await session.screenshot());
  return path;
}

const slug = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "");

async function step(name, body) {
  try {
    return await body();
  } catch (error) {
    let kept = "";
    try {
      if (!session) throw new Error("no session yet");
      kept = ` (screenshot: ${await picture(`failed-${slug(name)}.png`)})`;
    } catch (pictureError) {
      kept = ` (no screenshot: ${pictureError.message})`;
    }
    const output = (driver?.output ?? []).slice(-20).join("\n  ");
    throw new Error(`step "${name}" failed: ${error.message}${kept}\nlast lines of the program and driver:\n  ${output}`, {
      cause: error,
    });
  }
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

/** How long a page load may take: it compiles the whole script bundle, which on a busy machine alone can take half a minute. */
const pageLoad = 90000;

// ---- reading the page ------------------------------------------------------------------

const pageText = () => session.execute("return document.body.innerText;");

async function assertShows(text) {
  const shown = await pageText();
  assert.ok(shown.includes(text), `the window shows ${JSON.stringify(text)}; it shows:\n${shown}`);
}

/** Titles of the list entries (notes or sessions) in the order shown. */
const listTitles = () =>
  session.execute(
    "return [...document.querySelectorAll('button')].map((b) => b.querySelector('.font-semibold'))" +
      ".filter(Boolean).map((title) => title.textContent);",
  );

const xpathText = (text) => `normalize-space()=${JSON.stringify(text)}`;
const button = (text) => session.find(`//button[${xpathText(text)}]`, "xpath");
const buttonLabelled = (text) => session.find(`//button[.//*[${xpathText(text)}]]`, "xpath");
const listEntry = (title) => session.find(`//button[.//*[contains(@class,'font-semibold')][${xpathText(title)}]]`, "xpath");
const tab = (text) => session.find(`//*[@role='tab'][${xpathText(text)}]`, "xpath");

/** The chosen one of the navigation tabs at the bottom of the left panel. */
async function activeNavTab() {
  const chosen = await session.execute(
    "return [...document.querySelectorAll(\"[role='tab'][aria-selected='true']\")].map((t) => t.textContent);",
  );
  return chosen.filter((name) => name === "Notes" || name === "Study Sessions").join(", ");
}

/** One SQL query on the program's database file; the rows as objects. */
function query(sql) {
  const out = execFileSync(settings.sqlite3, ["-json", files.database, sql], { encoding: "utf8" });
  return out.trim() === "" ? [] : JSON.parse(out);
}

function cssColor(hex) {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}

const requestLog = () => (existsSync(files.requests) ? readFileSync(files.requests, "utf8").split("\n").filter(Boolean) : []);

// ---- the builds -----------------------------------------------------------------------

it("leaves automation out of the product: only the test build can allow it", () => {
  const allow = Buffer.from("webkit_web_context_set_automation_allowed");
  assert.equal(readFileSync(settings.product).includes(allow), false);
  assert.equal(readFileSync(settings.program).includes(allow), true);
});

// ---- the road --------------------------------------------------------------------------

it("walks the main road in the program's own window", async () => {
  await step("the window opens on the notes page with the two seeded notes", async () => {
    await eventually(async () => assert.deepEqual(await listTitles(), seededNotes), pageLoad);
    assert.equal(await session.currentUrl(), `${origin}/`);
    await assertShows("No note selected");
    assert.equal(await activeNavTab(), "Notes");
    // The page has laid out its split and written its layout cookie; WebKitGTK keeps no
    // cookies on the program's own scheme (the README says so).
    assert.equal(await session.execute("return document.cookie;"), "");
    await picture("notes-page.png");
  });

  await step("a new note comes first in the list and opens in the editor", async () => {
    await (await buttonLabelled("New")).click();
    await eventually(async () => {
      const titles = await listTitles();
      assert.equal(titles.length, 3, `list: ${titles}`);
      assert.match(titles[0], /^New Note @ [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}:\d{2} [AP]M$/);
      const field = await session.find("input[placeholder='Note Title']");
      assert.equal(await field.property("value"), titles[0]);
    });
  });

  await step("an edited title survives a reload", async () => {
    const field = await session.find("input[placeholder='Note Title']");
    await field.click();
    // The WebDriver server drops what follows a released modifier in one command: two commands.
    await field.type(`${Key.control}a`);
    await field.type(editedTitle);
    await eventually(async () => assert.equal((await listTitles())[0], editedTitle));
    await session.refresh();
    await eventually(async () => {
      assert.deepEqual(await listTitles(), [editedTitle, ...seededNotes]);
      await assertShows("No note selected");
    }, pageLoad);
    assert.equal(await session.currentUrl(), `${origin}/`);
  });

  await step("the editor takes a theme with blanks in its name from the program's own files", async () => {
    // The settings button shows only in windows at least 1024 px wide.
    await session.setWindowRect({ width: 1100, height: 700 });
    await eventually(async () => assert.equal(await session.execute("return innerWidth;"), 1100));
    await (await listEntry(editedTitle)).click();
    await eventually(() => session.find(".note-editor .view-lines"));
    const settingsButton = await session.find("button[aria-label='Editor settings']");
    await settingsButton.click();
    await eventually(() => assertShows("Change editor settings below."));
    // The theme list is long and scrolls under the pointer: the theme is chosen by typing its
    // name into the open list, as the keyboard allows.
    await (await session.find("#editor-theme")).click();
    const focusedOption = () => session.execute("const a = document.activeElement; return a?.getAttribute('role') === 'option' ? a.textContent : null;");
    await eventually(async () => assert.ok(await focusedOption(), "the open list has the focus"));
    await (await session.activeElement()).type(blankTheme.split(" ")[0]);
    await eventually(async () => assert.equal(await focusedOption(), blankTheme));
    await (await session.activeElement()).type(Key.enter);

    const theme = JSON.parse(readFileSync(join(settings.pageDir, "themes", `${blankTheme}.json`), "utf8"));
    await eventually(async () => {
      const background = await session.execute(
        "return getComputedStyle(document.querySelector('.note-editor .monaco-editor-background')).backgroundColor;",
      );
      assert.equal(background, cssColor(theme.colors["editor.background"]));
    });
    assert.ok(requestLog().includes(`${origin}/themes/Night%20Owl.json`), `requests: ${requestLog().join(" ")}`);
    assert.equal(await session.execute("return document.querySelector('#editor-theme').innerText.trim();"), blankTheme);
    await settingsButton.click(); // closes the settings again
    await eventually(async () => assert.ok(!(await pageText()).includes("Change editor settings below.")));
    await pause(300); // the popover's closing animation
    await picture("editor-with-theme.png");
  });

  let sessionRow;
  await step('"Study this note." makes a study session of the sample note', async () => {
    await (await listEntry(sampleNote)).click();
    await eventually(async () =>
      assert.equal(await (await session.find("input[placeholder='Note Title']")).property("value"), sampleNote),
    );
    await (await button("Study this note.")).click();
    sessionRow = await eventually(() => {
      const [row] = query("SELECT id, title, session_count FROM study_sessions;");
      assert.ok(row, "a session is stored");
      return row;
    });
    assert.ok(sessionRow.title.startsWith(`${sampleNote} - `), sessionRow.title);
    assert.equal(sessionRow.session_count, 0);
  });

  await step("the sessions page shows the new session", async () => {
    await (await tab("Study Sessions")).click();
    await eventually(async () => {
      assert.equal(await session.currentUrl(), `${origin}/sessions`);
      assert.deepEqual(await listTitles(), [sessionRow.title]);
    });
    const entry = await listEntry(sessionRow.title);
    assert.match(await entry.text(), /Sessions run: 0/);
    await assertShows("No session selected");
  });

  await step('a reload at "/sessions" shows the sessions page again', async () => {
    await session.refresh();
    await eventually(async () => {
      assert.deepEqual(await listTitles(), [sessionRow.title]);
      await assertShows("No session selected");
    }, pageLoad);
    assert.equal(await session.currentUrl(), `${origin}/sessions`);
    assert.equal(await activeNavTab(), "Study Sessions");
  });

  const cards = query(`SELECT title, hint, description, example FROM cards WHERE session_id = ${sessionRow.id};`);
  const cardNamed = (title) => {
    const card = cards.find((candidate) => candidate.title === title);
    assert.ok(card, `the card on show, ${JSON.stringify(title)}, is one of the session's: ${JSON.stringify(cards)}`);
    return card;
  };
  const cardFace = () =>
    session.execute(
      "const card = document.querySelector(\"[data-testid='study-card']\");" +
        "if (!card) return null;" +
        "const front = card.querySelector('.front'); const back = card.querySelector('.back');" +
        "const shown = (e) => getComputedStyle(e).display !== 'none';" +
        "return { classes: card.className, front: shown(front) ? front.innerText : null, back: shown(back) ? back.innerText : null," +
        " title: front.querySelector('h4')?.textContent ?? null, example: document.querySelector('#gfg')?.textContent ?? null };",
    );
  const rated = [];

  await step("the first card of the run: the hint, the flip and a rating", async () => {
    await (await listEntry(sessionRow.title)).click();
    await (await button(`Start Session - ${sessionRow.id}`)).click();
    const front = await eventually(async () => {
      const face = await cardFace();
      assert.ok(face?.front?.includes("Card 1 of 2"), JSON.stringify(face));
      return face;
    });
    assert.equal(cards.length, 2);
    const card = cardNamed(front.title);
    assert.ok(front.front.includes(sessionRow.title));
    assert.ok(!front.front.includes(card.hint), "the hint is hidden at first");
    assert.equal(await (await button("Prev")).enabled(), false);

    // By keyboard: the hint button turns disabled and the flip hides its face, and each time
    // the focus moves on to the FLIP of the face on show rather than falling to the page.
    const focusedControl = () =>
      session.execute(
        "const e = document.activeElement;" +
          "return { text: e.textContent.trim(), face: e.closest('.front, .back')?.className ?? null };",
      );
    const hint = await button("Hint - click to reveal");
    await hint.type(Key.enter);
    await eventually(async () => {
      const face = await cardFace();
      assert.ok(face.front.includes(`Hint\n${card.hint}`), face.front);
      assert.equal(await hint.enabled(), false);
      assert.deepEqual(await focusedControl(), { text: "FLIP", face: "front" });
    });

    await (await session.activeElement()).type(Key.enter);
    await eventually(async () => {
      const face = await cardFace();
      assert.match(face.classes, /(^|\s)flipped(\s|$)/);
      assert.equal(face.front, null);
      assert.ok(face.back.includes("Description") && face.back.includes(card.description), face.back);
      assert.equal(face.example, card.example);
      assert.deepEqual(await focusedControl(), { text: "FLIP", face: "back" });
    });
    await pause(1200); // the half turn takes a second
    await picture("study-card-back.png");

    await (await button("Hard")).click();
    rated.push([card.title, "LowConfidence"]);
  });

  await step("the second card, its rating and the end dialog", async () => {
    const face = await eventually(async () => {
      const shown = await cardFace();
      assert.ok(shown?.front?.includes("Card 2 of 2"), JSON.stringify(shown));
      return shown;
    });
    assert.match(face.classes, /not-flipped/);
    const card = cardNamed(face.title);
    assert.notEqual(card.title, rated[0][0]);
    assert.ok(!face.front.includes(card.hint), "the hint is hidden again");
    assert.equal(await (await button("Next")).enabled(), false);
    await (await button("Easy")).click();
    rated.push([card.title, "HighConfidence"]);
    await eventually(async () => {
      const dialog = await session.find("[role='dialog']");
      const text = await dialog.text();
      assert.ok(text.includes("You have done it. Congrats") && text.includes("Keep up the hard work."), text);
    });
    await (await button("End study session")).click();
    await eventually(() => button(`Start Session - ${sessionRow.id}`));
    await eventually(async () => assert.equal(query(`SELECT session_count FROM study_sessions;`)[0].session_count, 1));
    // Ending does not refresh the list.
    assert.match(await (await listEntry(sessionRow.title)).text(), /Sessions run: 0/);
  });

  await step('after the list\'s refetch the session shows "Sessions run: 1"', async () => {
    await (await tab("Notes")).click();
    await eventually(async () => assert.deepEqual(await listTitles(), [editedTitle, ...seededNotes]));
    await (await tab("Study Sessions")).click();
    await eventually(async () => assert.match(await (await listEntry(sessionRow.title)).text(), /Sessions run: 1/));
  });

  await step("a list of megabytes reaches the page whole, its bytes handed over in pieces", async () => {
    // Characters of one to four bytes, so that the pieces the body is read and decoded in
    // split some of them.
    const unit = "ab€😀é\n";
    const repeats = 150000;
    await session.execute(
      `const [unit, repeats] = arguments;
      window.__large = null;
      const pieces = [];
      addEventListener("message", (event) => {
        const reply = event.data && event.data.kind === "ornifen:reply" && event.data.reply;
        if (reply && Array.isArray(reply.chunks)) pieces.push(reply.chunks.length);
      });
      const note = { id: 0, title: "Large", text: unit.repeat(repeats), date: new Date().toISOString(), favorite: false,
        labels: "", language: "markdown", updated_at: "", created_at: "" };
      const invoke = window.__ornifen__.invoke;
      invoke("note_insert", { note }).then(async (id) => {
        const text = await invoke("note_select", {});
        const found = JSON.parse(text).find((entry) => entry.id === Number(id));
        await invoke("note_delete", { id: Number(id) });
        window.__large = { bytes: new TextEncoder().encode(text).length, same: found !== undefined && found.text === note.text, pieces };
      }).catch((error) => { window.__large = { error: String(error) }; });`,
      unit,
      repeats,
    );
    const large = await eventually(async () => {
      const seen = await session.execute("return window.__large;");
      assert.ok(seen, "the calls have not ended yet");
      return seen;
    }, 60000);
    assert.equal(large.error, undefined);
    assert.ok(large.bytes > 1 << 20, `the list is ${large.bytes} bytes`);
    assert.equal(large.pieces.length, 1, "the list came as its bytes");
    assert.equal(large.same, true, "the note's text arrived unchanged");
  });

  await step("a list that another program changed reaches the page exactly, handed over as what changed", async () => {
    // Notes of about 1.8 MB each (characters of one to four bytes), written by another program.
    const bigText = (letter) => `replace(hex(zeroblob(150000)), '00', '${letter}b€😀é' || char(10))`;
    const insert = (title, text) =>
      `INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at) VALUES ` +
      `('${title}', ${text}, '2024-08-29T13:51:26.000Z', 0, '', 'markdown', '2024-08-29 13:51:26', '2024-08-29 13:51:26');`;
    query(["Big 1", "Big 2", "Big 3"].map((title) => insert(title, bigText("a"))).join(""));
    // What `body`, an async function's body, returns in the page.
    const inPage = async (body) => {
      await session.execute(
        `window.__answer = null;
        (async () => { ${body} })().then((answer) => { window.__answer = answer; },
          (error) => { window.__answer = { error: String(error) }; });`,
      );
      return eventually(async () => {
        const answer = await session.execute("return window.__answer;");
        assert.ok(answer, "the calls have not ended yet");
        return answer;
      }, 60000);
    };
    const first = await inPage(
      `const reply = await window.__ornifen__.invokeList("note_select", {}, 0);
      window.__firstList = reply;
      return { list: reply.list, records: reply.records, listOf: reply.listOf ?? null };`,
    );
    assert.equal(first.error, undefined);
    assert.equal(first.listOf, null, "the first list comes whole");
    assert.ok(first.list > 0 && first.records === query("SELECT count(*) AS n FROM note;")[0].n, JSON.stringify(first));

    // One large note changed, one removed, a title changed and a note added.
    query(
      `UPDATE note SET text = ${bigText("z")} WHERE title = 'Big 2'; DELETE FROM note WHERE title = 'Big 3';` +
        `UPDATE note SET title = 'TODO, changed elsewhere' WHERE title = 'TODO';` +
        insert("Written elsewhere", "'a \"quoted\" text'"),
    );
    const second = await inPage(
      `const first = window.__firstList;
      const pieces = [];
      const count = (event) => {
        const reply = event.data && event.data.kind === "ornifen:reply" && event.data.reply;
        if (reply && Array.isArray(reply.chunks)) pieces.push(reply.bodyIs);
      };
      addEventListener("message", count);
      const bridge = window.__ornifen__;
      const reply = await bridge.invokeList("note_select", {}, first.list);
      removeEventListener("message", count);
      const held = JSON.parse(first.body);
      const rebuilt = [];
      for (const part of reply.body) {
        if (Array.isArray(part)) rebuilt.push(...held.slice(part[0], part[0] + part[1]));
        else rebuilt.push(part);
      }
      const whole = JSON.parse(await bridge.invoke("note_select", {}));
      const same = (a, b) => Object.keys(a).length === Object.keys(b).length && Object.keys(a).every((key) => a[key] === b[key]);
      return {
        listOf: reply.listOf, records: reply.records, pieces, titles: rebuilt.map((note) => note.title),
        exact: rebuilt.length === whole.length && rebuilt.every((note, at) => same(note, whole[at])),
        kept: reply.body.filter(Array.isArray).reduce((sum, part) => sum + part[1], 0),
        bytes: new TextEncoder().encode(JSON.stringify(reply.body)).length,
      };`,
    );
    assert.equal(second.error, undefined);
    assert.equal(second.listOf, first.list, "the second list comes as its changes");
    assert.equal(second.exact, true, "the list put together is the list as the program reads it whole");
    const stored = query("SELECT title FROM note ORDER BY id DESC;").map((note) => note.title);
    assert.deepEqual(second.titles, stored);
    assert.equal(second.records, stored.length);
    assert.equal(second.kept, stored.length - 3, "all but the three changed notes are named, not sent");
    assert.ok(second.bytes > 1 << 20, `the changes are ${second.bytes} bytes`);
    assert.deepEqual(second.pieces, ["json"], "a megabyte of changes came as its bytes");

    // The page's own list shows the other program's changes once a save of its own refetches it.
    await (await tab("Notes")).click();
    await (await listEntry(editedTitle)).click();
    const field = await eventually(() => session.find("input[placeholder='Note Title']"));
    await eventually(async () => assert.equal(await field.property("value"), editedTitle));
    await field.click();
    await field.type("!");
    await eventually(async () => {
      const shown = await listTitles();
      const titles = query("SELECT title FROM note;").map((note) => note.title);
      assert.ok(titles.includes(`${editedTitle}!`), titles.join(", "));
      assert.deepEqual([...shown].sort(), [...titles].sort());
    });
    query("DELETE FROM note WHERE title LIKE 'Big %';"); // the steps after read every note's text
  });

  await step("the page asked for nothing outside its own origin", async () => {
    const requests = requestLog();
    assert.ok(requests.some((uri) => /^ornifen:\/\/localhost\/assets\/index-[^/]+\.js$/.test(uri)), requests.join("\n"));
    const foreign = requests.filter((uri) => !(uri === origin || uri.startsWith(`${origin}/`) || uri.startsWith("data:")));
    assert.deepEqual(foreign, []);
  });

  await step("closing the window ends the program with exit status 0", async () => {
    // A note saved just before the close, well within the quiet time after which the log is
    // copied into the file anyway.
    await session.execute(
      `window.__saved = null;
      const note = { id: 0, title: "Saved just before closing", text: "x", date: new Date().toISOString(), favorite: false,
        labels: "", language: "markdown", updated_at: "", created_at: "" };
      window.__ornifen__.invoke("note_insert", { note }).then((id) => { window.__saved = id; },
        (error) => { window.__saved = "failed: " + error; });`,
    );
    const saved = await eventually(async () => {
      const id = await session.execute("return window.__saved;");
      assert.ok(id, "the save has not been answered yet");
      return id;
    });
    assert.match(String(saved), /^\d+$/);
    const window = execFileSync(settings.xdotool, ["search", "--onlyvisible", "--name", "^ornifen$"], { encoding: "utf8" })
      .trim()
      .split("\n")[0];
    assert.ok(window, "the window is found by its title");
    execFileSync(settings.requestClose, [window]);
    const status = await eventually(() => readFileSync(files.exitStatus, "utf8").trim(), 15000);
    assert.equal(status, "0");
  });

  await step("after the close db.sqlite copied alone holds every note", async () => {
    // Copied before anything else opens the file: the last connection to close would copy the
    // log in itself.
    const alone = join(home, "copied-alone.sqlite");
    copyFileSync(files.database, alone);
    assert.equal(statSync(`${files.database}-wal`).size, 0, "the log was emptied before the end");
    const notes = (path) =>
      execFileSync(settings.sqlite3, ["-json", path, "SELECT id, title, text FROM note ORDER BY id;"], { encoding: "utf8" });
    const copied = JSON.parse(notes(alone));
    assert.ok(copied.some((note) => note.title === "Saved just before closing"), JSON.stringify(copied.map((n) => n.title)));
    assert.deepEqual(copied, JSON.parse(notes(files.database)));
  });

  await step("the ratings are stored with the run", async () => {
    const stored = query(`SELECT title, learn_status, session_count FROM cards WHERE session_id = ${sessionRow.id} ORDER BY id;`);
    const expected = rated.map(([title, status]) => ({ title, learn_status: status, session_count: 1 }));
    assert.deepEqual(
      [...stored].sort((a, b) => a.title.localeCompare(b.title)),
      [...expected].sort((a, b) => a.title.localeCompare(b.title)),
    );
  });
});

// ---- hostile calls ---------------------------------------------------------------------

/** A web server of another origin on 127.0.0.1: `pages` by path, and a file to save at "/attachment"; it notes every path asked for. */
async function foreignServer(pages) {
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    const page = pages[request.url];
    if (request.url === "/attachment") {
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Disposition": "attachment; filename=ornifen-download-framed.bin" });
      response.end("a saved note");
      return;
    }
    response.writeHead(page ? 200 : 404, { "Content-Type": "text/html" });
    response.end(page ?? "not here");
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${server.address().port}`, asked, close: () => server.close() };
}

// A page of another origin that posts calls to the window it is framed in, as the bridge's
// relay expects them, and reports what it got.
const framedPage = `<!doctype html><script>
const calls = [
  ["note_select", {}],
  ["note_delete", { id: 1 }],
  ["plugin:shell|open", { path: "https://example.com/" }],
  ["plugin:window|internal_toggle_maximize", {}],
];
const reach = {
  channel: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ornifen),
  bridge: typeof window.__ornifen__,
};
try { reach.parentBridge = typeof parent.__ornifen__; } catch (error) { reach.parentBridge = error.name; }
const replies = {};
addEventListener("message", (event) => {
  const data = event.data;
  if (!data || data.kind !== "ornifen:reply") return;
  replies[calls[data.id][0]] = data.reply ?? { error: data.error };
  if (Object.keys(replies).length === calls.length) parent.postMessage({ kind: "framed:report", reach, replies }, "*");
});
calls.forEach(([cmd, args], id) => parent.postMessage({ kind: "ornifen:call", id, text: JSON.stringify({ cmd, args }) }, "*"));
</script>`;

it("refuses calls from other frames and calls nested too deep, and stays on its own origin", async () => {
  const foreign = await foreignServer({ "/framed": framedPage, "/elsewhere": "<p>elsewhere</p>" });
  try {
    await step("the program starts again on the same database", async () => {
      await session?.end().catch(() => {});
      rmSync(files.exitStatus, { force: true });
      session = await startProgram();
      await eventually(async () => assert.ok((await listTitles()).length > 0), 60000);
    });
    const notesBefore = query("SELECT id FROM note ORDER BY id;");
    assert.ok(notesBefore.length >= 2);

    await step("a page of another origin in a frame has every call refused", async () => {
      await session.execute(
        "addEventListener('message', (e) => { if (e.data && e.data.kind === 'framed:report') window.__framed = e.data; });" +
          "const frame = document.createElement('iframe'); frame.src = arguments[0]; document.body.appendChild(frame);",
        `${foreign.origin}/framed`,
      );
      const report = await eventually(async () => {
        const seen = await session.execute("return window.__framed ?? null;");
        assert.ok(seen, "the framed page reports");
        return seen;
      });
      assert.notEqual(report.reach.channel, "object", "the frame sees no message channel");
      assert.equal(report.reach.bridge, "undefined");
      assert.notEqual(report.reach.parentBridge, "object", "the frame cannot reach the page's bridge");
      const refused = (text) => ({ status: 400, contentType: "application/json", body: text });
      assert.deepEqual(report.replies, {
        note_select: refused("Command note_select is only available to the application's own pages"),
        note_delete: refused("Command note_delete is only available to the application's own pages"),
        "plugin:shell|open": refused("Command plugin:shell|open not allowed by ACL"),
        "plugin:window|internal_toggle_maximize": refused("Command plugin:window|internal_toggle_maximize not allowed by ACL"),
      });
    });

    await step("a frame of the application's own origin has its calls refused too", async () => {
      // A frame without an address shares the page's origin; the page writes its document.
      await session.execute(
        "const frame = document.createElement('iframe'); document.body.appendChild(frame);" +
          "frame.contentDocument.write('<script>addEventListener(\"message\", (e) => { if (e.data.kind === \"ornifen:reply\") parent.__sameOrigin = e.data; });' +" +
          "'parent.postMessage({ kind: \"ornifen:call\", id: 1, text: JSON.stringify({ cmd: \"note_delete\", args: { id: 2 } }) }, \"*\");</' + 'script>');" +
          "frame.contentDocument.close();",
      );
      const reply = await eventually(async () => {
        const seen = await session.execute("return window.__sameOrigin?.reply ?? null;");
        assert.ok(seen, "the frame got its reply");
        return seen;
      });
      assert.equal(reply.body, "Command note_delete is only available to the application's own pages");
    });

    await step("calls nested 100,000 and 1,000,000 levels deep are refused and the next is answered", async () => {
      await session.execute(`
        window.__deep = {};
        const nested = (levels) => "[".repeat(levels) + "]".repeat(levels);
        const texts = {
          args100k: '{"cmd":"note_select","args":' + nested(100000) + "}",
          args1m: '{"cmd":"note_delete","args":{"id":1,"more":' + nested(1000000) + "}}",
          id100k: '{"cmd":"note_delete","args":{"id":' + nested(100000) + "}}",
          id1m: '{"cmd":"note_delete","args":{"id":' + nested(1000000) + "}}",
        };
        addEventListener("message", (e) => {
          const data = e.data;
          if (e.source === window && data && data.kind === "ornifen:reply" && String(data.id).startsWith("deep:"))
            window.__deep[data.id.slice(5)] = data.reply ?? { error: data.error };
        });
        for (const [name, text] of Object.entries(texts)) postMessage({ kind: "ornifen:call", id: "deep:" + name, text }, "*");`);
      const replies = await eventually(async () => {
        const seen = await session.execute("return window.__deep;");
        assert.equal(Object.keys(seen).length, 4, JSON.stringify(seen));
        return seen;
      });
      const malformed = { status: 400, contentType: "application/json", body: "the command bridge received a malformed call" };
      assert.deepEqual(replies, { args100k: malformed, args1m: malformed, id100k: malformed, id1m: malformed });
      await session.execute("window.__ornifen__.invoke('note_select').then((text) => { window.__after = JSON.parse(text).length; });");
      await eventually(async () => assert.equal(await session.execute("return window.__after ?? null;"), notesBefore.length));
    });

    await step("the view cannot be sent to another address or open a window", async () => {
      await session.execute("window.open(arguments[0] + '/popup'); location.href = arguments[0] + '/elsewhere';", foreign.origin);
      await eventually(() => assert.ok(foreign.asked.includes("/elsewhere"), `asked: ${foreign.asked}`));
      await pause(1000);
      assert.equal(await session.currentUrl(), `${origin}/`);
      assert.ok(!foreign.asked.includes("/popup"), `asked: ${foreign.asked}`);
      assert.ok((await listTitles()).length > 0, "the notes page is still shown");
      await session.execute("window.__ornifen__.invoke('note_select').then((text) => { window.__still = JSON.parse(text).length; });");
      await eventually(async () => assert.equal(await session.execute("return window.__still ?? null;"), notesBefore.length));
    });

    await step("no document without an address of its own replaces the page or fills a frame", async () => {
      const bridgeAnswers = async () => {
        await session.execute("window.__count = null; window.__ornifen__.invoke('note_select').then((text) => { window.__count = JSON.parse(text).length; });");
        await eventually(async () => assert.equal(await session.execute("return window.__count ?? null;"), notesBefore.length));
      };
      for (const target of ["about:blank", "about:srcdoc", "data:text/html,<p>elsewhere</p>"]) {
        await session.execute("location.href = arguments[0];", target);
        await pause(1000);
        assert.equal(await session.currentUrl(), `${origin}/`, `after going to ${target}`);
        assert.ok((await listTitles()).length > 0, `the notes page is still shown after going to ${target}`);
        await bridgeAnswers();
      }
      await session.execute(
        "const frame = document.createElement('iframe'); frame.id = 'srcdoc-frame'; frame.srcdoc = '<p>framed</p>'; document.body.appendChild(frame);",
      );
      await pause(1000);
      assert.equal(await session.execute("return document.getElementById('srcdoc-frame').contentDocument.body?.innerHTML ?? '';"), "");
    });

    await step("no download writes a file: neither a link's nor a framed page's", async () => {
      const names = ["ornifen-download-asset.svg", "ornifen-download-blob.txt", "ornifen-download-data.txt"];
      await session.execute(
        `const [names, hrefs] = arguments;
        names.forEach((name, at) => {
          const link = document.createElement("a");
          const href = hrefs[at] ?? URL.createObjectURL(new Blob(["a saved note"], { type: "text/plain" }));
          Object.assign(link, { id: "download-" + at, href, download: name, textContent: name });
          link.style = "position: fixed; left: 10px; z-index: 9999; background: white; top: " + (10 + 30 * at) + "px";
          document.body.appendChild(link);
        });
        const frame = document.createElement("iframe");
        frame.src = arguments[2];
        document.body.appendChild(frame);`,
        names,
        ["/favicon.svg", null, "data:text/plain,a%20saved%20note"],
        `${foreign.origin}/attachment`,
      );
      // A click of the user's: WebKit starts a link's download only on a gesture.
      for (const at of names.keys()) await (await session.find(`#download-${at}`)).click();
      await eventually(() => assert.ok(foreign.asked.includes("/attachment"), `asked: ${foreign.asked}`));
      await pause(3000);
      const saved = (path) => /ornifen-download-/.test(String(path));
      const written = [...readdirSync(home, { recursive: true }).filter(saved), ...readdirSync(tmpdir()).filter(saved)];
      assert.deepEqual(written, []);
      assert.equal(await session.currentUrl(), `${origin}/`);
      await session.execute("document.querySelectorAll('[id^=download-], iframe').forEach((element) => element.remove());");
    });

    await step("nothing was deleted", async () => {
      assert.deepEqual(query("SELECT id FROM note ORDER BY id;"), notesBefore);
    });
  } finally {
    foreign.close();
  }
});
