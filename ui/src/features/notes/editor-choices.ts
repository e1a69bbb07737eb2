// The choices of the note editor and its settings: fonts, languages, colour themes, sizes.

export const editorFonts = ["Fira Code", "Roboto Mono", "Source Code Pro", "Space Mono", "JetBrains Mono"] as const;

/** The code editor's own language modes, offered in this order; "markdown" is the default. */
export const editorLanguages = [
  "apex", "azcli", "bat", "c", "clojure", "coffeescript", "cpp", "csharp", "csp", "css",
  "dockerfile", "fsharp", "go", "graphql", "handlebars", "html", "ini", "java", "javascript",
  "json", "kotlin", "less", "lua", "markdown", "msdax", "mysql", "objective-c", "pascal", "perl",
  "pgsql", "php", "plaintext", "postiats", "powerquery", "powershell", "pug", "python", "r",
  "razor", "redis", "redshift", "ruby", "rust", "sb", "scheme", "scss", "shell", "sol", "sql",
  "st", "swift", "tcl", "typescript", "vb", "xml", "yaml",
] as const;

/** The display names of the selectable themes, in the order of /themes/themelist.json. */
export const editorThemeNames = [
  "Active4D", "All Hallows Eve", "Amy", "Birds of Paradise", "Blackboard", "Brilliance Black",
  "Brilliance Dull", "Chrome DevTools", "Clouds Midnight", "Clouds", "Cobalt", "Cobalt2", "Dawn",
  "Dracula", "Dreamweaver", "Eiffel", "Espresso Libre", "GitHub Dark", "GitHub Light", "GitHub",
  "IDLE", "Katzenmilch", "Kuroir Theme", "LAZY", "MagicWB (Amiga)", "Merbivore Soft", "Merbivore",
  "Monokai Bright", "Monokai", "Night Owl", "Nord", "Oceanic Next", "Pastels on Dark",
  "Slush and Poppies", "Solarized-dark", "Solarized-light", "SpaceCadet", "Sunburst",
  "Textmate (Mac Classic)", "Tomorrow-Night-Blue", "Tomorrow-Night-Bright",
  "Tomorrow-Night-Eighties", "Tomorrow-Night", "Tomorrow", "Twilight", "Upstream Sunburst",
  "Vibrant Ink", "Xcode_default", "Zenburnesque", "iPlastic", "idleFingers", "krTheme",
  "monoindustrial",
] as const;

/** A theme's id: its display name in lower case, every non-alphanumeric character a "-". */
export function themeId(displayName: string): string {
  return displayName.toLowerCase().replace(/[^a-z0-9]/g, "-");
}

export interface EditorTheme {
  id: string;
  name: string;
}

export const editorThemes: EditorTheme[] = editorThemeNames.map((name) => ({ id: themeId(name), name }));

/** Where the page's own origin serves a theme file. */
export function themeUrl(theme: EditorTheme): string {
  return `/themes/${encodeURIComponent(theme.name)}.json`;
}

export const defaultFontSize = 14;
export const minFontSize = 6;
export const maxFontSize = 100;

/**
 * The size the editor draws for the size field's text: the number at the start of the
 * text followed by "px", the editor's default when there is none, held within 6 to 100.
 */
export function fontSizeFromField(field: string | number): number {
  const size = parseFloat(`${field}px`);
  if (Number.isNaN(size)) return defaultFontSize;
  return Math.min(maxFontSize, Math.max(minFontSize, size));
}
