import { describe, expect, it } from "vitest";
import { isApplePlatform, shortcutHint } from "./shortcut-keys";

describe("shortcut hints", () => {
  it.each([
    [{ platform: "Linux x86_64" }, false],
    [{ platform: "Win32" }, false],
    [{ platform: "MacIntel" }, true],
    [{ platform: "iPad" }, true],
    [{ userAgentData: { platform: "Windows" }, platform: "" }, false],
    [{ userAgentData: { platform: "macOS" }, platform: "" }, true],
    [{ userAgentData: { platform: "" }, platform: "Linux aarch64" }, false],
    [{}, false],
  ])("on %j: Apple %s", (from, apple) => {
    expect(isApplePlatform(from)).toBe(apple);
  });

  it("name ⌘ on Apple systems and Ctrl elsewhere", () => {
    expect(shortcutHint("N", true)).toBe("⌘N");
    expect(shortcutHint("N", false)).toBe("Ctrl+N");
    expect(shortcutHint(",", false)).toBe("Ctrl+,");
  });
});
