// A small W3C WebDriver client over plain HTTP: only the commands the window suite uses.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { createInterface } from "node:readline";

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

/** Keys of the WebDriver key table that the suite types. */
export const Key = { control: "\uE009", enter: "\uE007" };

export class WebDriverError extends Error {
  constructor(command, status, value) {
    super(`${command}: ${value?.error ?? `HTTP ${status}`}: ${value?.message ?? JSON.stringify(value)}`);
    this.code = value?.error;
  }
}

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function request(base, method, path, body) {
  const reply = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = { value: { error: "unreadable reply", message: text } };
  }
  if (!reply.ok) throw new WebDriverError(`${method} ${path}`, reply.status, parsed.value);
  return parsed.value;
}

/** The WebDriver server process, on a port of its own, with the environment it hands the browser. */
export class DriverServer {
  static async start(executable, env) {
    const port = await freePort();
    const server = new DriverServer(executable, port, env);
    await server.ready();
    return server;
  }

  constructor(executable, port, env) {
    this.base = `http://127.0.0.1:${port}`;
    this.output = [];
    this.process = spawn(executable, [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
    for (const stream of [this.process.stdout, this.process.stderr]) {
      createInterface({ input: stream }).on("line", (line) => this.output.push(line));
    }
    this.exited = new Promise((done) => this.process.on("exit", (code, signal) => done({ code, signal })));
  }

  async ready(timeout = 10000) {
    const end = Date.now() + timeout;
    for (;;) {
      try {
        const status = await request(this.base, "GET", "/status");
        if (status.ready) return;
      } catch (error) {
        if (Date.now() > end) throw new Error(`the WebDriver server did not answer: ${error.message}`);
      }
      await new Promise((done) => setTimeout(done, 100));
    }
  }

  async newSession(capabilities) {
    const value = await request(this.base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(this.base, value.sessionId, value.capabilities);
  }

  async stop() {
    if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill("SIGTERM");
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

export class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  currentUrl() {
    return this.command("GET", "/url");
  }
  refresh() {
    return this.command("POST", "/refresh", {});
  }
  setWindowRect(rect) {
    return this.command("POST", "/window/rect", rect);
  }

  /** Runs `script` (a function body) in the page with `args`; gives its JSON result. */
  execute(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  async find(selector, using = "css selector") {
    const value = await this.command("POST", "/element", { using, value: selector });
    return new Element(this, value[elementKey]);
  }

  async activeElement() {
    const value = await this.command("GET", "/element/active");
    return new Element(this, value[elementKey]);
  }

  /** The PNG bytes of what the window's page shows. */
  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  end() {
    return request(this.base, "DELETE", `/session/${this.id}`);
  }
}

export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }

  command(method, path, body) {
    return this.session.command(method, `/element/${this.id}${path}`, body);
  }

  click() {
    return this.command("POST", "/click", {});
  }
  type(text) {
    return this.command("POST", "/value", { text });
  }
  text() {
    return this.command("GET", "/text");
  }
  property(name) {
    return this.command("GET", `/property/${name}`);
  }
  enabled() {
    return this.command("GET", "/enabled");
  }
}
