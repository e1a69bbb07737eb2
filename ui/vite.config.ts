import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

const require = createRequire(import.meta.url);
const monacoRoot = resolve(import.meta.dirname, "node_modules/monaco-editor");
const vimEntry = resolve(dirname(require.resolve("monaco-vim/package.json")), "dist/index.mjs");

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: {
    alias: [
      { find: "@", replacement: resolve(import.meta.dirname, "src") },
      // The vim key map imports the editor by its old deep paths, which the editor's
      // package no longer exports; point them at the same files our own import uses.
      { find: /^monaco-editor\/esm\/vs\/(.*?)(\.js)?$/, replacement: `${monacoRoot}/esm/vs/$1.js` },
      // Its "browser" build is a UMD file expecting a global editor; use the ES module.
      { find: /^monaco-vim$/, replacement: vimEntry },
    ],
  },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    chunkSizeWarningLimit: 8192,
    // Fonts travel inside the one stylesheet, so the page needs no other file.
    assetsInlineLimit: (file) => /\.(woff2|ttf)$/.test(file) || undefined,
    // One script bundle: the editor's lazily loaded language files go into it as well.
    rolldownOptions: {
      output: { codeSplitting: false },
    },
  },
  worker: { format: "es" },
  test: {
    environment: "node",
    // The page's tests render whole views in jsdom; on a busy two-core machine one such
    // test can take several seconds, which is slowness, not failure.
    testTimeout: 30_000,
    setupFiles: ["src/test-setup.ts"],
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
  },
});
