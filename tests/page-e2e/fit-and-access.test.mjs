// The page in the program's own window size (800 × 600) and larger, for a keyboard user and
// for an accessibility checker, and with more notes than fit on screen: Chromium shows the
// built page and the headless host answers on a database of its own.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { eventually } from "../support/eventually.mjs";
import { entryOf, HeadlessHost, noteToInsert, outputPath, settings, startSuite, stopSuite } from "./harness.mjs";

let host;
let server;
let browser;

before(async () => {
  ({ host, server, browser } = await startSuite({ viewport: { width: 800, height: 600 } }));
});

after(() => stopSuite({ host, server, browser }));

const longWord = `https://example.org/${"a-very-long-path-segment-without-any-blank/".repeat(12)}end`;
const cardBlock = [
  "```toml",
  "[[card]]",
  'title = "What is the capital of France?"',
  'hint = "A city on the Seine"',
  'description = "Paris is the capital of France."',
  'example = "Paris has been the capital since the tenth century."',
  "```",
].join("\n");

async function openPage(path, viewport = { width: 800, height: 600 }) {
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  await page.goto(server.url + path);
  return page;
}

/** The controls under `root` that do not lie wholly inside the window and inside their panel. */
function cutOff(page, root) {
  return page.locator(root).evaluate((element) => {
    const panel = element.closest("[data-panel]") ?? document.body;
    const bounds = panel.getBoundingClientRect();
    const inside = (rect) =>
      rect.left >= Math.max(0, bounds.left) - 0.5 &&
      rect.top >= Math.max(0, bounds.top) - 0.5 &&
      rect.right <= Math.min(innerWidth, bounds.right) + 0.5 &&
      rect.bottom <= Math.min(innerHeight, bounds.bottom) + 0.5;
    return [...element.querySelectorAll("button, input, [role='combobox']")]
      .filter((control) => control.getClientRects().length > 0)
      .filter((control) => !inside(control.getBoundingClientRect()))
      .map((control) => control.getAttribute("aria-label") || control.textContent || control.getAttribute("placeholder"));
  });
}

/**
 * The controls under `root` whose text (or any part of it) does not fit in the room it has. The
 * note list's entries are left out: they cut a note's text after two lines by design.
 */
function cutText(page, root) {
  return page.locator(root).evaluate((element) =>
    [...element.querySelectorAll("button, [role='combobox'], [role='tab'], [role='menuitem'], label")]
      .filter((control) => control.getClientRects().length > 0 && !control.closest("[data-radix-scroll-area-viewport]"))
      .filter((control) =>
        // Text that runs out sideways is cut or overlaps its neighbour; a glyph that reaches
        // above or below a tight line only counts where the part clips it. Text meant for
        // screen readers alone is clipped to nothing on purpose.
        [control, ...control.querySelectorAll(":not(.sr-only)")].some(
          (part) =>
            part.getClientRects().length > 0 &&
            (part.scrollWidth > part.clientWidth + 0.5 ||
              (getComputedStyle(part).overflowY !== "visible" && part.scrollHeight > part.clientHeight + 0.5)),
        ),
      )
      .map((control) => control.getAttribute("aria-label") || control.textContent.trim()),
  );
}

async function startReview(page, sessionTitle) {
  await page.getByRole("tab", { name: "Study Sessions" }).click();
  await entryOf(page, sessionTitle).click();
  await page.getByRole("button", { name: /^Start Session - / }).click();
  await page.getByTestId("study-card").getByText("Card 1 of 1").first().waitFor();
}

let studyNote;
let studySession;

describe("the page in its window", () => {
  it("keeps every note entry inside the list, whatever long word a note holds", async () => {
    await host.call("note_insert", { note: noteToInsert(`Links ${longWord}`, `Read ${longWord} later.`) });
    for (const viewport of [
      { width: 800, height: 600 },
      { width: 1300, height: 900 },
    ]) {
      const page = await openPage("/", viewport);
      await entryOf(page, "Links").waitFor();
      const shape = await page.locator("[data-radix-scroll-area-viewport]").first().evaluate((list) => {
        const area = list.getBoundingClientRect();
        return [...list.querySelectorAll("button")].map((entry) => {
          const rect = entry.getBoundingClientRect();
          const title = entry.querySelector(".font-semibold").getBoundingClientRect();
          const time = entry.querySelector(".font-semibold ~ span").getBoundingClientRect();
          const preview = entry.querySelector(".line-clamp-2");
          return {
            entry: [rect.left >= area.left - 0.5, rect.right <= area.right + 0.5],
            titleInside: title.right <= time.left + 0.5,
            timeAtEnd: Math.abs(time.right - (rect.right - 13)) <= 1.5,
            previewLines: Math.round(preview.getBoundingClientRect().height / parseFloat(getComputedStyle(preview).lineHeight)),
            previewWidth: preview.scrollWidth <= preview.clientWidth + 0.5,
            sideways: list.scrollWidth <= list.clientWidth + 0.5,
          };
        });
      });
      assert.ok(shape.length >= 3, JSON.stringify(shape));
      for (const entry of shape) {
        assert.deepEqual(entry, { ...entry, entry: [true, true], titleInside: true, timeAtEnd: true, previewWidth: true, sideways: true });
        assert.ok(entry.previewLines <= 2, JSON.stringify(entry));
      }
      await page.screenshot({ path: outputPath(`long-word-${viewport.width}.png`) });
      await page.close();
    }
  });

  it("shows every control of the editor, the session detail and the study view at 800 × 600", async () => {
    const title = "Capitals";
    const stored = await host.call("note_insert", { note: noteToInsert(title, cardBlock) });
    studyNote = { id: Number(stored), title };
    const page = await openPage("/");
    await entryOf(page, title).click();
    await page.getByPlaceholder("Note Title").waitFor();
    await page.locator(".note-editor .view-lines").waitFor();
    assert.deepEqual(await cutOff(page, ".note-editor-wrapper >> xpath=.."), []);
    await page.screenshot({ path: outputPath("editor-800.png") });

    await page.getByRole("button", { name: "Study this note." }).click();
    studySession = await eventually(async () => {
      const sessions = JSON.parse(await host.call("session_select"));
      const made = sessions.find((session) => session.title.startsWith(`${title} - `));
      assert.ok(made);
      return made;
    });
    await page.getByRole("tab", { name: "Study Sessions" }).click();
    await entryOf(page, studySession.title).click();
    const start = page.getByRole("button", { name: `Start Session - ${studySession.id}` });
    await start.waitFor();
    assert.deepEqual(await cutOff(page, `button:text("Start Session - ${studySession.id}") >> xpath=../..`), []);

    await start.click();
    await page.getByTestId("study-card").getByText("Card 1 of 1").first().waitFor();
    const view = page.getByRole("button", { name: "End Session" }).locator("xpath=../..");
    assert.deepEqual(await cutOff(page, `button:text("End Session") >> xpath=../..`), []);
    assert.ok(await view.isVisible());
    const card = await page.getByTestId("study-card").evaluate((element) => {
      const rect = element.getBoundingClientRect();
      const panel = element.closest("[data-panel]").getBoundingClientRect();
      return rect.left >= panel.left && rect.right <= panel.right;
    });
    assert.equal(card, true, "the card lies inside the panel");
    await page.screenshot({ path: outputPath("study-view-800.png") });
    await page.close();
  });
});

describe("the page at 800 × 600 and wider", () => {
  const viewports = [
    { width: 800, height: 600 },
    { width: 1024, height: 768 },
    { width: 1300, height: 900 },
  ];

  it("cuts no control's text in the editor, whatever language it shows", async () => {
    for (const viewport of viewports) {
      const page = await openPage("/", viewport);
      await entryOf(page, studyNote.title).click();
      await page.locator(".note-editor .view-lines").waitFor();
      const editorArea = ".note-editor-wrapper >> xpath=..";
      assert.deepEqual(await cutText(page, editorArea), [], `${viewport.width}: markdown`);
      const language = page.getByRole("combobox", { name: "Language" });
      for (const longest of ["coffeescript", "objective-c", "markdown"]) {
        await language.click();
        const option = page.getByRole("option", { name: longest, exact: true });
        await option.click();
        // A busy machine can deliver the click before the open list takes choices; the list
        // then stays open (and hides the field from the accessibility tree), so choose again.
        await eventually(async () => {
          if (await option.isVisible()) await option.click({ timeout: 5000 });
          assert.equal((await language.innerText({ timeout: 5000 })).trim(), longest);
        });
        assert.deepEqual(await cutText(page, editorArea), [], `${viewport.width}: ${longest}`);
      }
      assert.deepEqual(await cutText(page, "[data-panel]:first-of-type"), [], `${viewport.width}: left panel`);
      if (viewport.width === 800) await page.screenshot({ path: outputPath("editor-language-800.png") });
      if (viewport.width >= 1024) {
        await page.getByRole("button", { name: "Editor settings" }).click();
        await page.getByRole("dialog").getByRole("heading", { name: "Editor settings" }).waitFor();
        assert.deepEqual(await cutText(page, "[role='dialog']"), [], `${viewport.width}: editor settings`);
      }
      await page.close();
    }
  });

  it("cuts no control's text on the study sessions page", async () => {
    for (const viewport of viewports) {
      const page = await openPage("/sessions", viewport);
      await entryOf(page, studySession.title).click();
      await page.getByRole("button", { name: `Start Session - ${studySession.id}` }).waitFor();
      assert.deepEqual(await cutText(page, "main"), [], `${viewport.width}`);
      await page.close();
    }
  });

  it("keeps End Session at the right end of the study view's control row, and cuts no control's text", async () => {
    const page = await openPage("/sessions");
    await startReview(page, studySession.title);
    for (const viewport of [...viewports, { width: 640, height: 600 }, { width: 480, height: 600 }]) {
      await page.setViewportSize(viewport);
      await eventually(async () => {
        const row = await page.getByTestId("study-controls").evaluate((controls) => {
          const box = controls.getBoundingClientRect();
          const padding = parseFloat(getComputedStyle(controls).paddingRight);
          const end = [...controls.querySelectorAll("button")].find((button) => button.textContent === "End Session").getBoundingClientRect();
          return { atRightEnd: Math.abs(end.right - (box.right - padding)) <= 1, width: box.width };
        });
        assert.equal(row.atRightEnd, true, `${viewport.width}: ${JSON.stringify(row)}`);
      });
      if (viewport.width >= 800) {
        assert.deepEqual(await cutText(page, "[data-testid='study-controls'] >> xpath=.."), [], `${viewport.width}`);
        assert.deepEqual(await cutOff(page, "[data-testid='study-controls']"), [], `${viewport.width}`);
      }
      if (viewport.width === 800) await page.screenshot({ path: outputPath("study-controls-800.png") });
    }
    await page.close();
  });

  it("shows the menubar's shortcut hints with Ctrl, the modifier of Linux and Windows", async () => {
    const page = await openPage("/");
    await page.getByRole("menuitem", { name: "Notes" }).click();
    const newNote = page.getByRole("menuitem", { name: /^New Note/ });
    await newNote.waitFor();
    assert.equal((await newNote.innerText()).replace(/\s+/g, " ").trim(), "New Note Ctrl+N");
    assert.doesNotMatch(await page.getByRole("menu").innerText(), /⌘/);
    await page.keyboard.press("Escape");
    await page.getByRole("menuitem", { name: "Ornifen" }).click();
    const hints = await page.getByRole("menu").locator("span").allInnerTexts();
    assert.deepEqual(hints.filter((hint) => /^(Ctrl\+|⌘)/.test(hint)), ["Ctrl+,", "Ctrl+H", "Ctrl+Q"]);
    await page.close();
  });
});

describe("the page for an accessibility checker", () => {
  const axeSource = createRequire(join(settings.packagesDir, "package.json")).resolve("axe-core/axe.min.js");

  /** The serious and critical findings of axe-core on the page as it is now. */
  async function findings(page) {
    await page.addScriptTag({ path: axeSource });
    const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations);
    return violations
      .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
      .flatMap((violation) =>
        violation.nodes.map((node) => ({
          rule: violation.id,
          target: node.target.join(" "),
          colours: violation.id === "color-contrast" ? [node.any[0]?.data?.fgColor, node.any[0]?.data?.bgColor] : undefined,
        })),
      );
  }

  // The palette fixes the muted text colour (--muted-foreground) and the muted surface
  // (--muted); muted text on that surface reads at about 4.3 : 1, below the checker's 4.5 : 1.
  const fixedPairs = [["#71717a", "#f4f4f5"]];
  const allowed = (finding) =>
    finding.rule === "color-contrast" && fixedPairs.some(([fg, bg]) => finding.colours[0] === fg && finding.colours[1] === bg);

  async function assertClean(page, view) {
    const found = await findings(page);
    const kept = found.filter(allowed);
    if (kept.length) console.log(`${view}: fixed palette contrast on ${kept.map((finding) => finding.target).join(", ")}`);
    assert.deepEqual(found.filter((finding) => !allowed(finding)), [], `${view}: ${JSON.stringify(found, null, 1)}`);
  }

  it("finds nothing serious on the note list, the editor, the session detail and the study view", async () => {
    const page = await openPage("/", { width: 1300, height: 900 });
    await entryOf(page, studyNote.title).waitFor();
    await assertClean(page, "note list");
    await entryOf(page, studyNote.title).click();
    await page.locator(".note-editor .view-lines").waitFor();
    await assertClean(page, "note editor");
    await page.getByRole("tab", { name: "Study Sessions" }).click();
    await entryOf(page, studySession.title).click();
    await page.getByRole("button", { name: `Start Session - ${studySession.id}` }).waitFor();
    await assertClean(page, "session detail");
    await page.getByRole("button", { name: `Start Session - ${studySession.id}` }).click();
    await page.getByTestId("study-card").getByText("Card 1 of 1").first().waitFor();
    await assertClean(page, "study view");
    await page.close();
  });
});

describe("the page for a keyboard user", () => {
  it("keeps both note tab labels in their fixed grey, and landmarks around the page and its navigation", async () => {
    const page = await openPage("/");
    await page.getByPlaceholder("Search").waitFor();
    for (const name of ["All", "Favorite"]) {
      const label = page.getByRole("tab", { name, exact: true });
      assert.equal(await label.evaluate((element) => getComputedStyle(element).color), "rgb(82, 82, 91)", name);
    }
    await page.getByRole("tab", { name: "Favorite", exact: true }).click();
    assert.equal(await page.getByRole("tab", { name: "Favorite", exact: true }).evaluate((element) => getComputedStyle(element).color), "rgb(82, 82, 91)");
    assert.equal(await page.getByRole("main").count(), 1);
    assert.equal(await page.getByRole("navigation").getByRole("tab", { name: "Notes" }).count(), 1);
    assert.equal(await page.getByRole("main").getByRole("navigation").count(), 1);
    await page.close();
  });

  it("shows a focus ring on every control the Tab key reaches", async () => {
    const page = await openPage("/", { width: 1300, height: 900 });
    await entryOf(page, studyNote.title).click();
    await page.locator(".note-editor .view-lines").waitFor();
    // Start at the first control, reached by the keyboard.
    await page.getByRole("menubar").getByRole("menuitem", { name: "Ornifen" }).focus();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    const seen = [];
    for (let step = 0; step < 40; step++) {
      if (step > 0) await page.keyboard.press("Tab");
      const focused = await page.evaluate(() => {
        const element = document.activeElement;
        if (!element || element === document.body) return null;
        if (element.closest(".monaco-editor")) return { editor: true };
        // A ring is what focus adds to the control's look: an outline or a shadow it lacks unfocused.
        const look = (control) => {
          const style = getComputedStyle(control);
          const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0 ? style.outline : "";
          return `${outline}|${style.boxShadow}`;
        };
        for (const transition of element.getAnimations()) transition.finish(); // rings fade in
        const focusedLook = look(element);
        // The same control unfocused: a copy beside it, under the same style rules.
        const copy = element.cloneNode(true);
        copy.removeAttribute("id");
        element.after(copy);
        const plainLook = look(copy);
        copy.remove();
        const name = element.getAttribute("aria-label") || element.textContent.trim().slice(0, 40) || element.tagName;
        return { name, ring: focusedLook !== plainLook };
      });
      if (!focused || focused.editor) break; // Tab inside the code editor types a tab
      seen.push(focused);
    }
    assert.ok(seen.length >= 8, JSON.stringify(seen));
    assert.ok(seen.some((control) => control.name === "Ornifen"), JSON.stringify(seen));
    assert.deepEqual(seen.filter((control) => !control.ring), []);
    await page.close();
  });

  it("keeps the focus on the card's next working control after the hint and each flip, and on the chosen page tab", async () => {
    const page = await openPage("/sessions");
    await startReview(page, studySession.title);
    const focusedName = () => page.evaluate(() => (document.activeElement === document.body ? "the page" : document.activeElement.textContent.trim()));
    const focusedFace = () => page.evaluate(() => document.activeElement.closest(".front, .back")?.className ?? "");
    await page.getByRole("button", { name: "Hint - click to reveal" }).focus();
    await page.keyboard.press("Enter");
    await page.getByTestId("study-card").getByText("Hint", { exact: true }).waitFor();
    await eventually(async () => assert.equal(await focusedName(), "FLIP"));
    assert.equal(await focusedFace(), "front");
    await page.keyboard.press("Enter");
    await eventually(async () => assert.equal(await focusedFace(), "back"));
    assert.equal(await focusedName(), "FLIP");
    await page.keyboard.press("Space");
    await eventually(async () => assert.equal(await focusedFace(), "front"));
    assert.equal(await focusedName(), "FLIP");

    // The page tabs: the page shown draws tabs of its own, and its chosen tab takes the focus.
    await page.getByRole("tab", { name: "Notes" }).focus();
    await page.keyboard.press("Enter");
    await page.waitForURL(`${server.url}/notes`);
    await page.getByPlaceholder("Search").waitFor();
    await eventually(async () => assert.equal(await focusedName(), "Notes"));
    await page.keyboard.press("ArrowRight");
    await eventually(async () => assert.equal(await focusedName(), "Study Sessions"));
    await page.keyboard.press("Enter");
    await page.waitForURL(`${server.url}/sessions`);
    // The notes page's own tab held the focus before Enter; wait for the new page's chosen one.
    const focusedTab = () =>
      page.evaluate(() => `${document.activeElement.textContent.trim()} ${document.activeElement.getAttribute("aria-selected")}`);
    await eventually(async () => assert.equal(await focusedTab(), "Study Sessions true"));
    await page.close();
  });

  it("gives the focus back after the end dialog closes and after the review ends", async () => {
    const page = await openPage("/sessions");
    await startReview(page, studySession.title);
    const endSession = page.getByRole("button", { name: "End Session" });
    await endSession.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "Close" }).first().click();
    await dialog.waitFor({ state: "detached" });
    await eventually(async () => assert.equal(await endSession.evaluate((element) => element === document.activeElement), true));

    // Rating the only card opens the dialog from the rating button; closing goes back there.
    const easy = page.getByRole("button", { name: "Easy" });
    await easy.click();
    await dialog.getByRole("button", { name: "Close" }).first().click();
    await dialog.waitFor({ state: "detached" });
    await eventually(async () => assert.equal(await easy.evaluate((element) => element === document.activeElement), true));

    // Ending the review drops the view: the focus goes to the button that starts it again.
    await easy.click();
    await dialog.getByRole("button", { name: "End study session" }).click();
    const start = page.getByRole("button", { name: `Start Session - ${studySession.id}` });
    await start.waitFor();
    await eventually(async () => assert.equal(await start.evaluate((element) => element === document.activeElement), true));
    await page.close();
  });
});

describe("the page with many notes", () => {
  it("draws only the entries in view, reaches every note, and keeps one list fetch in flight while typing", async () => {
    const count = 400;
    for (let at = 1; at <= count; at++) await host.call("note_insert", { note: noteToInsert(`Many ${at}`, `Note number ${at}.`) });
    const page = await openPage("/");
    await entryOf(page, `Many ${count}`).waitFor();
    const drawn = await page.locator("button:has(.font-semibold)").count();
    assert.ok(drawn < 40, `${drawn} entries in the page`);

    // The oldest note lies at the end of the list: scroll there and choose it.
    const list = page.locator("[data-radix-scroll-area-viewport]").first();
    await eventually(async () => {
      await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
      await entryOf(page, "TODO").click({ timeout: 1000 });
    });
    await eventually(async () => assert.equal(await page.getByPlaceholder("Note Title").inputValue(), "TODO"));

    const from = host.calls.length;
    const title = page.getByPlaceholder("Note Title");
    await title.click();
    await page.keyboard.press("End");
    await page.keyboard.type(" and more", { delay: 20 });
    await entryOf(page, "TODO and more").waitFor();
    await eventually(async () => assert.ok(host.calls.slice(from).every((call) => call.repliedAt)));
    const made = host.calls.slice(from);
    assert.equal(HeadlessHost.mostInFlight(made.filter((call) => call.cmd === "note_select")), 1);
    assert.equal(HeadlessHost.mostInFlight(made.filter((call) => call.cmd === "note_update")), 1);
    const stored = JSON.parse(await host.call("note_select")).find((note) => note.title.startsWith("TODO"));
    assert.equal(stored.title, "TODO and more");
    await page.close();
  });
});
