// Ships the code editor's colour themes with the page: every theme file of the
// monaco-themes package, and its themelist.json, served and emitted under themes/.
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);

export function themesFolder(): string {
  return join(dirname(require.resolve("monaco-themes/package.json")), "themes");
}

export function editorThemes(): Plugin {
  const folder = themesFolder();
  const files = () => readdirSync(folder).filter((name) => name.endsWith(".json"));
  return {
    name: "ornifen-editor-themes",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = req.url ? decodeURIComponent(req.url.split("?")[0]) : "";
        if (!url.startsWith("/themes/")) return next();
        const name = url.slice("/themes/".length);
        if (!files().includes(name)) return next();
        res.setHeader("Content-Type", "application/json");
        res.end(readFileSync(join(folder, name)));
      });
    },
    generateBundle() {
      for (const name of files()) {
        this.emitFile({ type: "asset", fileName: `themes/${name}`, source: readFileSync(join(folder, name)) });
      }
    },
  };
}
