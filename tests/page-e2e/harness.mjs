// What the page's end-to-end tests run against: the built page served on 127.0.0.1, the
// headless host on a fresh home folder answering every command, and Debian's Chromium with
// a bridge object that forwards the page's calls to that host.
import { spawn } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { createInterface } from "node:readline";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run this suite through ctest`);
  return value;
}

export const settings = {
  host: required("ORNIFEN_HEADLESS_HOST"),
  pageDir: required("ORNIFEN_PAGE_DIR"),
  packagesDir: required("ORNIFEN_PAGE_PACKAGES"),
  outputDir: required("ORNIFEN_E2E_OUTPUT"),
  chromium: process.env.ORNIFEN_CHROMIUM || "/usr/bin/chromium",
};

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".png": "image/png",
};

function fileAt(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const path = normalize(join(root, decoded));
  if (path !== root && !path.startsWith(root + sep)) return null;
  try {
    return statSync(path).isFile() ? path : null;
  } catch {
    return null;
  }
}

/** Where the page's bridge posts its calls; the server hands each to the host of `bridgeTo`. */
const bridgePath = "/__ornifen__/invoke";

/** From this size on (bytes of the value's text) the program hands a reply over as its bytes. */
const largeReply = 1 << 20;

/**
 * Serves the built page; a path that names no file gets the page shell, as the program does.
 * The page's command calls come back as posts to `bridgePath`. Each is answered with the
 * host's reply value as the program's bridge hands it to the page: a text as the text itself,
 * any other value as JSON, and a header that says which (`x-ornifen-value`: "text" or
 * "json"); a failed command has the status 400. A list of thousands of notes travels as one
 * plain response, not through the browser driver. `x-ornifen-large` says whether the program
 * would hand the reply over as its bytes (1 MiB or more) rather than as a script value.
 */
export async function servePage(pageDir) {
  const root = resolve(pageDir);
  const shell = join(root, "index.html");
  let host = null;
  const server = createServer((request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && pathname === bridgePath) {
      const body = [];
      request.on("data", (chunk) => body.push(chunk));
      request.on("end", () => {
        const { cmd, args } = JSON.parse(Buffer.concat(body).toString("utf8"));
        const { record, line: replyLine } = host.request(cmd, args);
        replyLine.then(
          (line) => {
            const reply = JSON.parse(line);
            const failed = "err" in reply;
            const value = failed ? reply.err : reply.ok;
            const isText = typeof value === "string";
            const body = Buffer.from(isText ? value : JSON.stringify(value), "utf8");
            response.writeHead(failed ? 400 : 200, {
              "content-type": isText ? "text/plain; charset=utf-8" : "application/json",
              "content-length": String(body.length),
              "x-ornifen-value": isText ? "text" : "json",
              "x-ornifen-large": String(body.length >= largeReply),
              "x-ornifen-answered-at": String(performance.timeOrigin + record.repliedAt),
            });
            response.end(body);
          },
          (error) => {
            response.writeHead(502, { "content-type": "text/plain; charset=utf-8" });
            response.end(String(error));
          },
        );
      });
      return;
    }
    const path = fileAt(root, pathname) ?? shell;
    response.writeHead(200, { "content-type": contentTypes[extname(path)] ?? "application/octet-stream" });
    createReadStream(path).pipe(response);
  });
  server.keepAliveTimeout = 60_000;
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    /** Answers the page's calls from now on with this host. */
    bridgeTo: (answering) => {
      host = answering;
    },
    close: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
  };
}

/** The headless host on a home folder of its own: one request a line in, one reply a line out. */
export class HeadlessHost {
  /** `home` names a home folder to keep (its database stays for a later host); by default a fresh one is made and removed. */
  constructor(path, { home } = {}) {
    this.keepHome = Boolean(home);
    this.home = home ?? mkdtempSync(join(tmpdir(), "ornifen-e2e-home-"));
    const env = { ...process.env, HOME: this.home };
    for (const name of ["XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"]) delete env[name];
    this.process = spawn(path, [], { env, stdio: ["pipe", "pipe", "pipe"] });
    this.nextId = 1;
    this.pending = new Map();
    /** Every command the page (or a test) sent, with its arguments and reply, in order. */
    this.calls = [];
    this.progress = [];
    this.stderr = [];
    createInterface({ input: this.process.stdout }).on("line", (line) => this.receive(line));
    createInterface({ input: this.process.stderr }).on("line", (line) => this.stderr.push(line));
    this.exited = new Promise((done) => this.process.on("exit", (code, signal) => done({ code, signal })));
    this.exited.then(({ code, signal }) => {
      for (const { reject } of this.pending.values()) reject(new Error(`headless host ended (${code ?? signal})`));
      this.pending.clear();
    });
  }

  /** The database file the host opened under its home folder. */
  get databasePath() {
    return join(this.home, ".local", "share", "com.ornifen.dev", "db.sqlite");
  }

  // A reply line is read only as far as its id: a list of thousands of notes is megabytes of
  // text, and the page parses it itself, as it does a reply of the program's own bridge. The
  // record parses it when a test looks at it.
  receive(line) {
    const head = /^\{"id":(\d+),"(?:ok|err)":/.exec(line);
    const id = head ? Number(head[1]) : null;
    if (id === null || !this.pending.has(id)) {
      this.progress.push(line);
      return;
    }
    const { resolve: answer, record } = this.pending.get(id);
    this.pending.delete(id);
    record.repliedAt = performance.now();
    let parsed;
    Object.defineProperty(record, "reply", {
      enumerable: true,
      get() {
        if (!parsed) {
          const reply = JSON.parse(line);
          parsed = "err" in reply ? { err: reply.err } : { ok: reply.ok };
        }
        return parsed;
      },
    });
    answer(line);
  }

  /** Sends one command: its record in `calls`, and its reply line as the host wrote it. */
  request(cmd, args = {}) {
    const id = this.nextId++;
    const record = { cmd, args, sentAt: performance.now() };
    this.calls.push(record);
    const line = new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, record });
      this.process.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });
    return { record, line };
  }

  /** Sends one command; resolves with its reply line as the host wrote it. */
  sendForLine(cmd, args = {}) {
    return this.request(cmd, args).line;
  }

  /** Sends one command; resolves with {ok: value} or {err: value}. */
  async send(cmd, args = {}) {
    const line = await this.sendForLine(cmd, args);
    const reply = JSON.parse(line);
    return "err" in reply ? { err: reply.err } : { ok: reply.ok };
  }

  /** Sends one command and gives its success value, or throws its error value. */
  async call(cmd, args = {}) {
    const reply = await this.send(cmd, args);
    if ("err" in reply) throw new Error(`${cmd} failed: ${JSON.stringify(reply.err)}`);
    return reply.ok;
  }

  callsOf(cmd) {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  /** The most calls of `cmd` (among `calls`) that were ever in flight at one moment. */
  static mostInFlight(calls) {
    const edges = calls.flatMap((call) => [
      [call.sentAt, 1],
      [call.repliedAt ?? Infinity, -1],
    ]);
    edges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    let now = 0;
    let most = 0;
    for (const [, step] of edges) most = Math.max(most, (now += step));
    return most;
  }

  async close() {
    this.process.stdin.end();
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
    const status = await this.exited;
    clearTimeout(timer);
    if (!this.keepHome) rmSync(this.home, { recursive: true, force: true });
    return status;
  }
}

const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// The page's side of the bridge, as close to the program's as Chromium allows. In the program
// the call's reply comes to the relay in the bridge's own script world, on the page's thread:
// a large one as an address of the app scheme, which the relay fetches and reads a chunk per
// task, a small one as a script value. The relay then posts the reply on to the page with
// window.postMessage, a large body as its bytes (moved, not copied), and the page's bridge
// decodes those a slice per task and settles the call. Here every reply is fetched from the
// test server and read on the page's thread, a large one in the same steps as the program's,
// a small one as text (or JSON), and the same window.postMessage hop follows, so the page's
// thread does the work it does in the program. The host's answer time is in the host's call
// records; the time from it to the page's thread is kept for the benchmark.
function installBridge(path) {
  const pending = new Map();
  const deliveries = [];
  Object.defineProperty(window, "__ornifenDeliveries", { value: deliveries });
  let lastId = 0;
  const sliceTime = 8;
  const ticks = new MessageChannel();
  const resumes = [];
  ticks.port1.onmessage = () => resumes.shift()();
  const nextTask = () =>
    new Promise((resume) => {
      resumes.push(resume);
      ticks.port2.postMessage(0);
    });
  const chunksOf = async (response) => {
    const reader = response.body.getReader();
    const chunks = [];
    let since = performance.now();
    for (;;) {
      const read = await reader.read();
      if (read.done) return chunks;
      chunks.push(read.value);
      if (performance.now() - since >= sliceTime) {
        await nextTask();
        since = performance.now();
      }
    }
  };
  const sliceSize = 1 << 20;
  const textOf = async (chunks) => {
    const decoder = new TextDecoder();
    let text = "";
    let since = performance.now();
    for (const chunk of chunks) {
      for (let at = 0; at < chunk.length; at += sliceSize) {
        if (performance.now() - since >= sliceTime) {
          await nextTask();
          since = performance.now();
        }
        text += decoder.decode(chunk.subarray(at, at + sliceSize), { stream: true });
      }
    }
    return text + decoder.decode();
  };
  const valueOf = async (data) => {
    if (!data.chunks) return data.value;
    const text = await textOf(data.chunks);
    return data.kind === "json" ? JSON.parse(text) : text;
  };
  window.addEventListener("message", (event) => {
    const data = event.data;
    if (event.source !== window || !data || data.kind !== "ornifen-e2e:reply") return;
    const call = pending.get(data.id);
    if (!call) return;
    pending.delete(data.id);
    if (data.failure !== undefined) {
      call.reject(new Error(data.failure));
      return;
    }
    valueOf(data.reply).then(
      (value) => {
        if (data.answeredAt) deliveries.push({ cmd: call.cmd, ms: performance.timeOrigin + performance.now() - data.answeredAt });
        if (data.ok) call.resolve(value);
        else call.reject(value);
      },
      (error) => call.reject(new Error(String(error))),
    );
  });
  const relay = async (id, cmd, args) => {
    const answer = (fields, moved = []) => window.postMessage({ ...fields, id, kind: "ornifen-e2e:reply" }, "*", moved);
    try {
      const response = await fetch(path, { method: "POST", body: JSON.stringify({ cmd, args }), cache: "no-store" });
      const kind = response.headers.get("x-ornifen-value");
      const answeredAt = Number(response.headers.get("x-ornifen-answered-at"));
      const ok = response.status === 200;
      if (!kind) answer({ failure: await response.text() });
      else if (response.headers.get("x-ornifen-large") === "true") {
        const chunks = await chunksOf(response);
        answer({ answeredAt, ok, reply: { kind, chunks } }, [...new Set(chunks.map((chunk) => chunk.buffer))]);
      } else answer({ answeredAt, ok, reply: { value: kind === "text" ? await response.text() : await response.json() } });
    } catch (error) {
      answer({ failure: String(error) });
    }
  };
  window.__ornifen__ = {
    invoke: (cmd, args) =>
      new Promise((resolve, reject) => {
        const id = ++lastId;
        pending.set(id, { cmd, resolve, reject });
        void relay(id, cmd, args ?? {});
      }),
  };
}

/**
 * Debian's Chromium on a fresh profile, with `window.__ornifen__` in every page: its invoke
 * sends the call to the page's server (`servePage`), which forwards it to the host, and
 * settles as the host's reply says.
 */
export async function launchBrowser({ viewport = { width: 1300, height: 800 } } = {}) {
  const require = createRequire(join(settings.packagesDir, "package.json"));
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "ornifen-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: settings.chromium,
    headless: true,
    args: chromiumArgs,
    viewport,
  });
  await context.addInitScript(installBridge, bridgePath);
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Console lines of a page, with a way to wait for one. */
export function watchConsole(page) {
  const lines = [];
  const waiters = [];
  page.on("console", (message) => {
    const line = { type: message.type(), text: message.text(), message };
    lines.push(line);
    for (const waiter of [...waiters]) {
      if (waiter.test(line)) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(line);
      }
    }
  });
  page.on("pageerror", (error) => lines.push({ type: "pageerror", text: String(error) }));
  return {
    lines,
    /** How many lines were written so far; pass it as `from` to wait only for later ones. */
    mark: () => lines.length,
    /** Resolves with the first line from position `from` on (written or still to come) that passes the test. */
    waitFor(test, { from = 0, timeout = 20000 } = {}) {
      const seen = lines.slice(from).find(test);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const waiter = { test, resolve };
        waiters.push(waiter);
        setTimeout(() => {
          const at = waiters.indexOf(waiter);
          if (at === -1) return;
          waiters.splice(at, 1);
          reject(new Error(`no console line matched within ${timeout} ms; lines: ${lines.map((l) => l.text).join(" | ")}`));
        }, timeout);
      });
    },
  };
}

export function outputPath(name) {
  mkdirSync(settings.outputDir, { recursive: true });
  return join(settings.outputDir, name);
}
