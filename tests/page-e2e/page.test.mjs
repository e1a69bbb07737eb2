// The page in a real browser against the real native side: Chromium shows the built page,
// and every command call is answered by the headless host on a database of its own.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { eventually } from "../support/eventually.mjs";
import { entryOf, noteToInsert, outputPath, settings, startSuite, stopSuite, watchConsole } from "./harness.mjs";

let host;
let server;
let browser;

before(async () => {
  ({ host, server, browser } = await startSuite());
});

after(() => stopSuite({ host, server, browser }));

async function openPage(path) {
  const page = await browser.context.newPage();
  const console = watchConsole(page);
  await page.goto(server.url + path);
  return { page, console };
}

const text = (line) => line.text;
const labelled = (label) => (line) => line.text.startsWith(`${label} `) || line.text === label;

async function openEditorOnNewNote(page) {
  await page.getByRole("button", { name: "New", exact: true }).click();
  const title = page.getByPlaceholder("Note Title");
  await assert.doesNotReject(title.waitFor());
  await page.locator(".note-editor .view-lines").waitFor();
  return title;
}

describe("page shell", () => {
  it("shows only the 404 text outside the route table, and the tabs switch pages", async () => {
    const { page, console } = await openPage("/no/such/page");
    await page.getByText("There's nothing here: 404!").waitFor();
    assert.equal((await page.locator("body").innerText()).trim(), "There's nothing here: 404!");
    assert.equal(await page.getByRole("menubar").count(), 0);
    assert.equal(await page.getByRole("tab").count(), 0);

    // A client route loaded directly gets the page shell and shows its own page.
    await page.goto(`${server.url}/sessions`);
    const notesTab = page.getByRole("tab", { name: "Notes" });
    const sessionsTab = page.getByRole("tab", { name: "Study Sessions" });
    await page.getByText("No session selected").waitFor();
    assert.equal(await sessionsTab.getAttribute("aria-selected"), "true");
    assert.equal(await page.getByRole("menubar").getByText("Ornifen").count(), 1);

    // Choosing the other tab logs it and pushes a history entry; going back returns. Every
    // page shown fetches its list again, and only its own.
    const fetches = () => [host.callsOf("note_select").length, host.callsOf("session_select").length];
    await eventually(async () => assert.equal(fetches()[1] >= 1, true));
    const [notesBefore, sessionsBefore] = fetches();
    await notesTab.click();
    await page.waitForURL(`${server.url}/notes`);
    await console.waitFor((line) => line.text === "change menu /notes");
    await page.getByText("No note selected").waitFor();
    assert.equal(await notesTab.getAttribute("aria-selected"), "true");
    await sessionsTab.click();
    await page.waitForURL(`${server.url}/sessions`);
    await console.waitFor((line) => line.text === "change menu /sessions");
    await page.getByText("No session selected").waitFor();
    const changes = console.lines.filter((line) => line.text.startsWith("change menu "));
    assert.deepEqual(changes.map(text), ["change menu /notes", "change menu /sessions"]);
    await page.goBack();
    await page.waitForURL(`${server.url}/notes`);
    await page.getByText("No note selected").waitFor();
    assert.equal(await notesTab.getAttribute("aria-selected"), "true");
    await eventually(async () => assert.deepEqual(fetches(), [notesBefore + 2, sessionsBefore + 1]));
    await page.close();
  });
});

describe("main road", () => {
  it("writes a note, studies it, rates every card and sees the run counted", async () => {
    const { page, console } = await openPage("/");

    // A new note opens in the editor with its sample text.
    const title = await openEditorOnNewNote(page);
    const inserted = await console.waitFor(labelled("New note from backend"));
    assert.ok(inserted);
    assert.match(await title.inputValue(), /^New Note @ /);

    // Edit the title key by key and the text in the code editor; every change is saved.
    await title.click();
    await page.keyboard.press("Control+A");
    await page.keyboard.type("Capitals of Europe");
    await page.locator(".note-editor .view-lines").click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("Reviewed in the browser.");
    const list = page.locator("button", { hasText: "Capitals of Europe" });
    await list.first().waitFor();
    await console.waitFor((line) => line.text.startsWith("Updating note: title Capitals of Europe"));

    // The stored note ends with the last change, whatever order the saves landed in.
    await eventually(async () => {
      const notes = JSON.parse(await host.call("note_select"));
      const stored = notes.find((note) => note.title === "Capitals of Europe");
      assert.ok(stored, "the note is stored with its new title");
      assert.ok(stored.text.endsWith("You can declare more card blocks\nReviewed in the browser."), stored.text);
    });
    await page.screenshot({ path: outputPath("notes-editor.png") });

    // Make a study session from it.
    const created = console.mark();
    await page.getByRole("button", { name: "Study this note." }).click();
    await console.waitFor((line) => line.text === "Created study session res: true", { from: created });

    // The sessions page shows it, never run yet.
    await page.getByRole("tab", { name: "Study Sessions" }).click();
    const entry = page.locator("button", { hasText: "Capitals of Europe - " });
    await entry.waitFor();
    assert.match(await entry.innerText(), /Sessions run: 0/);
    assert.match(await entry.innerText(), /less than a minute ago/);
    await entry.click();
    await console.waitFor(labelled("set editing session"));
    const sessions = JSON.parse(await host.call("session_select"));
    const session = sessions.find((candidate) => candidate.title.startsWith("Capitals of Europe - "));
    const startButton = page.getByRole("button", { name: `Start Session - ${session.id}` });
    await startButton.click();

    // Card 1: reveal the hint, flip, rate. The run is the one the host answered with.
    const card = page.getByTestId("study-card");
    await card.getByText("Card 1 of 2").first().waitFor();
    await console.waitFor(labelled("cards bag"));
    const run = host.callsOf("start_study_session").at(-1).reply.ok;
    assert.equal(run.session_count, 1);
    const [first, second] = run.cards_bag;
    const front = card.locator(".front");
    const back = card.locator(".back");
    assert.ok(await front.getByText(first.title, { exact: true }).isVisible());
    assert.ok(await front.getByText(session.title).isVisible());
    assert.equal(await front.getByText(first.hint, { exact: true }).count(), 0);
    const hintButton = page.getByRole("button", { name: "Hint - click to reveal" });
    await hintButton.click();
    await front.getByText("Hint", { exact: true }).waitFor();
    assert.ok(await front.getByText(first.hint, { exact: true }).isVisible());
    assert.ok(await hintButton.isDisabled());

    await front.getByRole("button", { name: "FLIP" }).click();
    await back.getByText("Description").waitFor();
    assert.match(await card.getAttribute("class"), /\bflipped\b/);
    assert.ok(!(await front.isVisible()));
    assert.ok(await back.getByText(first.description, { exact: true }).isVisible());
    assert.equal(await page.locator("#gfg").innerText(), first.example);
    await page.waitForTimeout(1100); // let the half turn end before the picture
    await page.screenshot({ path: outputPath("study-card-back.png") });

    assert.ok(await page.getByRole("button", { name: "Prev" }).isDisabled());
    await page.getByRole("button", { name: "Hard" }).click();
    await console.waitFor((line) => line.text === "LowConfidence");
    await console.waitFor(labelled("updated card"));
    await console.waitFor((line) => line.text === "card index 0");

    // Card 2: unflipped, hint hidden again; rating the last card opens the end dialog.
    await card.getByText("Card 2 of 2").first().waitFor();
    assert.ok(await front.getByText(second.title, { exact: true }).isVisible());
    assert.match(await card.getAttribute("class"), /\bnot-flipped\b/);
    assert.equal(await front.getByText("Hint", { exact: true }).count(), 0);
    assert.ok(await page.getByRole("button", { name: "Next" }).isDisabled());
    await page.getByRole("button", { name: "Easy" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("You have done it. Congrats").waitFor();
    assert.ok(await dialog.getByText("Keep up the hard work.").isVisible());
    await page.screenshot({ path: outputPath("study-end-dialog.png") });

    // Ending stores the rated bag, and the detail panel shows the session's buttons again.
    const ending = console.mark();
    await dialog.getByRole("button", { name: "End study session" }).click();
    await console.waitFor((line) => line.text === "Ending session", { from: ending });
    await console.waitFor((line) => line.text === "finish session res undefined", { from: ending });
    await startButton.waitFor();
    const [finish] = host.callsOf("finish_study_session");
    assert.deepEqual(finish.reply, { ok: null });
    assert.deepEqual(
      finish.args.session.cards_bag.map((rated) => [rated.title, rated.learn_status, rated.session_count]),
      [
        [first.title, "LowConfidence", 1],
        [second.title, "HighConfidence", 1],
      ],
    );

    // Finishing does not refresh the list; showing the page again does.
    assert.match(await entry.innerText(), /Sessions run: 0/);
    await page.getByRole("tab", { name: "Notes" }).click();
    await page.getByPlaceholder("Search").waitFor();
    await page.getByRole("tab", { name: "Study Sessions" }).click();
    await page.locator("button", { hasText: "Sessions run: 1" }).waitFor();
    assert.match(await entry.innerText(), /Sessions run: 1/);
    await page.screenshot({ path: outputPath("sessions-after-run.png") });

    // The ratings were stored: the next run holds only the card rated "Hard".
    const nextRun = await host.call("start_study_session", { id: session.id });
    assert.deepEqual(
      nextRun.cards_bag.map((due) => [due.title, due.learn_status, due.session_count]),
      [[first.title, "LowConfidence", 1]],
    );

    // Deleting empties the detail panel at once; the entry goes after the list's refetch.
    await entry.click();
    await page.getByRole("button", { name: "Delete Study Session" }).click();
    await page.getByText("No session selected").waitFor();
    await eventually(async () => assert.equal(await entry.count(), 0));
    assert.deepEqual(JSON.parse(await host.call("session_select")).filter((kept) => kept.id === session.id), []);

    const errors = console.lines.filter((line) => line.type === "error" || line.type === "pageerror");
    assert.deepEqual(errors.map(text), []);
    await page.close();
  });
});

describe("editor settings", () => {
  it("applies a theme, clamps the size and shows vim mode's status line", async () => {
    const { page } = await openPage("/");
    await openEditorOnNewNote(page);
    const settingsButton = page.getByRole("button", { name: "Editor settings" });
    await settingsButton.click();
    const popover = page.getByRole("dialog");
    await popover.getByRole("heading", { name: "Editor settings" }).waitFor();

    // Theme: fetched from the page's own files under its display name, then in force.
    const themeFile = JSON.parse(readFileSync(join(settings.pageDir, "themes", "MagicWB (Amiga).json"), "utf8"));
    const themeRequest = page.waitForRequest((request) => request.url().endsWith("/themes/MagicWB%20(Amiga).json"));
    await popover.locator("#editor-theme").click();
    await page.getByRole("option", { name: "MagicWB (Amiga)" }).click();
    await themeRequest;
    const background = page.locator(".note-editor .monaco-editor-background");
    await eventually(async () =>
      assert.equal(await background.evaluate((element) => getComputedStyle(element).backgroundColor), cssColor(themeFile.colors["editor.background"])),
    );
    await page.keyboard.press("Escape");
    await settingsButton.click();
    assert.equal((await page.getByRole("dialog").locator("#editor-theme").innerText()).trim(), "MagicWB (Amiga)");

    // Size: the editor draws the field's number, held between 6 and 100; no number gives 14.
    const size = page.getByRole("dialog").locator("#editor-font-size");
    const lines = page.locator(".note-editor .view-lines");
    for (const [typed, drawn] of [["30", "30px"], ["", "14px"], ["200", "100px"], ["3", "6px"]]) {
      await size.fill(typed);
      await eventually(async () => assert.equal(await lines.evaluate((element) => getComputedStyle(element).fontSize), drawn));
    }

    // Vim mode: the key map writes its mode into the status line; off empties it again.
    const vim = page.getByRole("switch", { name: "Toggle Vim mode" });
    const status = page.locator(".status-node");
    await vim.click();
    await eventually(async () => assert.match(await status.innerText(), /NORMAL/));
    await page.screenshot({ path: outputPath("editor-magicwb-vim.png") });
    await vim.click();
    await eventually(async () => assert.equal((await status.innerText()).trim(), ""));
    await page.close();
  });
});

describe("note editor", () => {
  const storedNote = (title, text) =>
    noteToInsert(title, text, { updated_at: "2024-08-29T10:51:40.000Z", created_at: "2024-08-29T10:51:40.000Z" });
  const updatesOf = (id) => host.callsOf("note_update").filter((call) => call.args.note.id === id);
  const storedOf = async (id) => JSON.parse(await host.call("note_select")).find((note) => note.id === id);

  async function openNote(title, text) {
    const id = Number(await host.call("note_insert", { note: storedNote(title, text) }));
    const { page, console } = await openPage("/");
    await entryOf(page, title).click();
    await page.locator(".note-editor .view-lines").waitFor();
    return { id, page, console };
  }

  it("toggles the favourite: each click saves the opposite, and two clicks leave the heart as it began", async () => {
    const { id, page } = await openNote("Favourite me", "Some text.");
    const favourite = page.getByRole("button", { name: "Favorite", exact: true });
    const filled = () => favourite.locator("svg").evaluate((heart) => heart.classList.contains("fill-[rgb(220,38,38)]"));
    assert.equal(await filled(), false);
    await favourite.click();
    await eventually(async () => assert.equal(await filled(), true));
    await eventually(async () => assert.equal((await storedOf(id)).favorite, true));
    // The list's heart follows once the list is fetched again.
    await eventually(async () =>
      assert.equal(await entryOf(page, "Favourite me").locator("svg").evaluate((heart) => heart.classList.contains("fill-[rgb(220,38,38)]")), true),
    );
    await favourite.click();
    await eventually(async () => assert.equal(await filled(), false));
    await eventually(async () => assert.equal((await storedOf(id)).favorite, false));
    assert.deepEqual(updatesOf(id).map((call) => call.args.note.favorite), [true, false]);
    await page.close();
  });

  it("stores the chosen language and gives it to the code editor", async () => {
    const { id, page } = await openNote("Some code", "print('hello')");
    const editor = page.locator(".note-editor");
    assert.equal(await editor.getAttribute("data-mode-id"), "markdown");
    await page.getByRole("combobox", { name: "Language" }).click();
    await page.getByRole("option", { name: "python", exact: true }).click();
    await eventually(async () => assert.equal(await editor.getAttribute("data-mode-id"), "python"));
    assert.equal((await page.getByRole("combobox", { name: "Language" }).innerText()).trim(), "python");
    await eventually(async () => assert.equal((await storedOf(id)).language, "python"));
    const [update] = updatesOf(id);
    assert.equal(update.args.note.language, "python");
    assert.equal(update.args.note.text, "print('hello')");
    await page.close();
  });

  it("deletes the note from the editor at once, and the list drops it after its refetch", async () => {
    const { id, page, console } = await openNote("Delete me", "Soon gone.");
    const from = console.mark();
    await page.getByRole("button", { name: "Delete Note", exact: true }).click();
    await page.getByText("No note selected").waitFor();
    await console.waitFor((line) => line.text === "set editing note null", { from });
    await eventually(async () => assert.equal(await entryOf(page, "Delete me").count(), 0));
    assert.deepEqual(host.callsOf("note_delete").at(-1).args, { id });
    assert.equal(await storedOf(id), undefined);
    await page.close();
  });

  it("keeps each note's undo to its own edits", async () => {
    await host.call("note_insert", { note: storedNote("Undo A", "Alpha as loaded.") });
    const { id: second, page } = await openNote("Undo B", "Beta as loaded.");
    const lines = page.locator(".note-editor .view-lines");
    const shown = async () => (await lines.innerText()).replace(/\u00a0/g, " ").trim();

    await entryOf(page, "Undo A").click();
    await eventually(async () => assert.equal(await shown(), "Alpha as loaded."));
    await lines.click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" Typed in A.");
    await eventually(async () => assert.equal(await shown(), "Alpha as loaded. Typed in A."));

    // B loaded after A: undo has nothing of B's to take back and never brings back A's text.
    await entryOf(page, "Undo B").click();
    await eventually(async () => assert.equal(await shown(), "Beta as loaded."));
    await lines.click();
    for (let times = 0; times < 3; times++) await page.keyboard.press("Control+Z");
    assert.equal(await shown(), "Beta as loaded.");

    // B's own edit undoes back to B as loaded, and no save carried A's text into B.
    await page.keyboard.press("Control+End");
    await page.keyboard.type("!");
    await eventually(async () => assert.equal(await shown(), "Beta as loaded.!"));
    await page.keyboard.press("Control+Z");
    await eventually(async () => assert.equal(await shown(), "Beta as loaded."));
    await eventually(async () => assert.equal((await storedOf(second)).text, "Beta as loaded."));
    assert.deepEqual(updatesOf(second).filter((call) => call.args.note.text.includes("Alpha")), []);
    await page.close();
  });

  it("loses no key typed into the title when the note's own entry is chosen while its save is under way", async () => {
    const { id, page } = await openNote("abcdefghijQ", "Title typing.");
    const title = page.getByPlaceholder("Note Title");
    // The list holds a copy of its own once a key's save has landed and the list came again.
    await title.click();
    await page.keyboard.press("End");
    await page.keyboard.type("R");
    await entryOf(page, "abcdefghijQR").waitFor();
    // A key, and in the next task a click on the note's own entry: the save of the key is
    // still under way, and the list's copy is older than the editor's.
    await page.evaluate(async () => {
      const field = document.querySelector("input[placeholder='Note Title']");
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      setValue.call(field, `${field.value}S`);
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((next) => setTimeout(next, 0));
      const entries = [...document.querySelectorAll("button")];
      entries.find((entry) => entry.querySelector(".font-semibold")?.textContent === "abcdefghijQR").click();
    });
    assert.equal(await title.inputValue(), "abcdefghijQRS");
    await title.click();
    await page.keyboard.press("End");
    await page.keyboard.type("T");
    assert.equal(await title.inputValue(), "abcdefghijQRST");
    await eventually(async () => assert.equal((await storedOf(id)).title, "abcdefghijQRST"));
    await entryOf(page, "abcdefghijQRST").waitFor();
    await page.close();
  });
});

/** "#rrggbb" (or with alpha) as the browser writes it in computed styles. */
function cssColor(hex) {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}
