// The menubar's shortcut hints name the modifier of the machine the page runs on: ⌘ on macOS,
// Ctrl on Linux and Windows.

interface PlatformNavigator {
  platform?: string;
  userAgentData?: { platform?: string };
}

/** Whether the page runs on macOS (or another Apple system with a ⌘ key). */
export function isApplePlatform(from: PlatformNavigator = navigator): boolean {
  const platform = from.userAgentData?.platform || from.platform || "";
  return /^(mac|iphone|ipad|ipod)/i.test(platform);
}

/** The hint for the modifier held with `key`. */
export function shortcutHint(key: string, apple: boolean = isApplePlatform()): string {
  return apple ? `⌘${key}` : `Ctrl+${key}`;
}
