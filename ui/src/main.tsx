import "@/app/start-early";
import { AppRoot } from "@/app/AppRoot";
import "@/styles/index.css";

AppRoot(document.getElementById("root")!);
