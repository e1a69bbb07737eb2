import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { editorFonts, editorLanguages, editorThemes, fontSizeFromField, themeId, themeUrl } from "./editor-choices";

/** Where the page's build takes the theme files from. */
const themesFolder = () => join(import.meta.dirname, "../../../public/themes");

describe("theme ids", () => {
  it.each([
    ["MagicWB (Amiga)", "magicwb--amiga-"],
    ["Textmate (Mac Classic)", "textmate--mac-classic-"],
    ["Xcode_default", "xcode-default"],
    ["Tomorrow-Night-Blue", "tomorrow-night-blue"],
    ["All Hallows Eve", "all-hallows-eve"],
    ["Cobalt2", "cobalt2"],
    ["iPlastic", "iplastic"],
  ])("%j has the id %j", (name, id) => {
    expect(themeId(name)).toBe(id);
  });

  it("match the shipped theme list, in its order, and every theme has its file", () => {
    const list = JSON.parse(readFileSync(join(themesFolder(), "themelist.json"), "utf8")) as Record<string, string>;
    expect(editorThemes.map((theme) => [theme.id, theme.name])).toEqual(Object.entries(list));
    expect(editorThemes).toHaveLength(53);
    for (const theme of editorThemes) expect(existsSync(join(themesFolder(), `${theme.name}.json`))).toBe(true);
  });

  it("are fetched from the page's own origin with the name escaped", () => {
    const amiga = editorThemes.find((theme) => theme.id === "magicwb--amiga-")!;
    expect(decodeURIComponent(themeUrl(amiga))).toBe("/themes/MagicWB (Amiga).json");
    expect(themeUrl(amiga)).not.toContain(" ");
  });
});

describe("editor size field", () => {
  it.each([
    [16, 16],
    ["30", 30],
    ["12.5", 12.5],
    ["", 14],
    ["abc", 14],
    ["200", 100],
    ["100", 100],
    ["6", 6],
    ["5", 6],
    ["0", 6],
    ["-3", 6],
  ])("%j draws %d px", (field, size) => {
    expect(fontSizeFromField(field)).toBe(size);
  });
});

describe("editor choices", () => {
  it("offer the five fonts and 56 distinct languages with markdown among them", () => {
    expect(editorFonts).toEqual(["Fira Code", "Roboto Mono", "Source Code Pro", "Space Mono", "JetBrains Mono"]);
    expect(new Set(editorLanguages).size).toBe(56);
    expect(editorLanguages).toContain("markdown");
  });
});
