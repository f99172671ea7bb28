"""A TF.js graph model (model.json and its weight shards) read into numpy, evaluated node by node
with numpy, and converted to ONNX nodes.

Only the operation types that the face landmark graph uses are known; any other type stops the
conversion with its name. Tensors keep TF's layout (batch, height, width, channels): the
convolutions and poolings, which ONNX defines on (batch, channels, height, width), are wrapped in
transposes, and the runtime's optimiser folds the transposes that meet.
"""
import base64
import json
import os

import numpy as np
from onnx import TensorProto, helper, numpy_helper

_DTYPES = {"float32": np.float32, "int32": np.int32, "bool": np.bool_}
_TF_TYPES = {"DT_FLOAT": np.float32, "DT_INT32": np.int32, "DT_INT64": np.int64}
_ONNX_TYPES = {np.dtype(np.float32): TensorProto.FLOAT, np.dtype(np.int32): TensorProto.INT32,
               np.dtype(np.int64): TensorProto.INT64, np.dtype(np.bool_): TensorProto.BOOL}


class ConversionError(Exception):
    pass


class Node:
    def __init__(self, raw):
        self.name = raw["name"]
        self.op = raw["op"]
        self.inputs = list(raw.get("input", []))
        self.attr = raw.get("attr", {})
        for i in self.inputs:
            if i.startswith("^") or ":" in i:
                raise ConversionError(f"{self.name}: input {i} (control or second outputs) is not supported")

    def ints(self, key):
        return [int(v) for v in self.attr[key]["list"].get("i", [])]

    def int(self, key, default=0):
        return int(self.attr[key]["i"]) if key in self.attr else default

    def string(self, key):
        return base64.b64decode(self.attr[key]["s"]).decode()

    def flag(self, key, default=False):
        return bool(self.attr[key]["b"]) if key in self.attr else default

    def type(self, key):
        return _TF_TYPES[self.attr[key]["type"]]


class Graph:
    """The nodes in an order where every input comes before its user, the constants, the input's
    name and shape, and the signature's outputs."""

    def __init__(self, nodes, consts, input_name, input_shape, outputs):
        self.nodes, self.consts = nodes, consts
        self.input_name, self.input_shape, self.outputs = input_name, input_shape, outputs


def _read_weights(folder, manifest):
    consts = {}
    for group in manifest:
        data = b""
        for p in group["paths"]:
            with open(os.path.join(folder, p), "rb") as f:
                data += f.read()
        at = 0
        for w in group["weights"]:
            shape = [int(d) for d in w["shape"]]
            count = int(np.prod(shape)) if shape else 1
            q = w.get("quantization")
            if q is None:
                dtype = np.dtype(_DTYPES[w["dtype"]])
                value = np.frombuffer(data, dtype, count, at)
                at += count * dtype.itemsize
            elif q["dtype"] == "float16":
                value = np.frombuffer(data, np.float16, count, at).astype(np.float32)
                at += count * 2
            elif q["dtype"] in ("uint8", "uint16"):
                stored = np.dtype(q["dtype"])
                raw = np.frombuffer(data, stored, count, at)
                at += count * stored.itemsize
                value = (raw.astype(np.float32) * np.float32(q["scale"]) + np.float32(q["min"]))
                value = value.astype(_DTYPES[w["dtype"]])
            else:
                raise ConversionError(f"{w['name']}: weights quantized as {q['dtype']} are not supported")
            consts[w["name"]] = np.array(value.reshape(shape))
        if at != len(data):
            raise ConversionError(f"weight shards hold {len(data)} bytes, the manifest names {at}")
    return consts


def load(path):
    with open(path) as f:
        model = json.load(f)
    if model.get("format") != "graph-model":
        raise ConversionError(f"{path} is not a TF.js graph model")
    consts = _read_weights(os.path.dirname(path), model["weightsManifest"])
    raw = {n["name"]: Node(n) for n in model["modelTopology"]["node"]}
    placeholders = [n for n in raw.values() if n.op == "Placeholder"]
    if len(placeholders) != 1:
        raise ConversionError("the graph must have exactly one input")
    ph = placeholders[0]
    shape = [int(d["size"]) for d in ph.attr["shape"]["shape"]["dim"]]
    for n in raw.values():
        if n.op == "Const" and n.name not in consts:
            raise ConversionError(f"constant {n.name} has no weights")
    outputs = [o["name"].split(":")[0] for o in model["signature"]["outputs"].values()]
    # Depth-first from the outputs: what they do not need is left out.
    order, state = [], {}

    def visit(name):
        if state.get(name) == 2:
            return
        if state.get(name) == 1:
            raise ConversionError(f"the graph has a cycle through {name}")
        state[name] = 1
        if name not in raw:
            raise ConversionError(f"node {name} is used but not defined")
        for i in raw[name].inputs:
            visit(i)
        state[name] = 2
        order.append(raw[name])

    for o in outputs:
        visit(o)
    return Graph(order, consts, ph.name, shape, outputs)


# ---- numpy evaluation (TF's meaning of each operation) ----------------------------------------

def _same_pads(size, k, s, d=1):
    out = -(-size // s)
    total = max((out - 1) * s + (k - 1) * d + 1 - size, 0)
    return total // 2, total - total // 2


def _windows(x, kh, kw, strides, padding, fill=0.0):
    """(batch, out_h, out_w, channels, kh, kw) views of an NHWC tensor."""
    sh, sw = strides[1], strides[2]
    if padding == "SAME":
        ph, pw = _same_pads(x.shape[1], kh, sh), _same_pads(x.shape[2], kw, sw)
        x = np.pad(x, ((0, 0), ph, pw, (0, 0)), constant_values=fill)
    elif padding != "VALID":
        raise ConversionError(f"padding {padding} is not supported")
    w = np.lib.stride_tricks.sliding_window_view(x, (kh, kw), axis=(1, 2))
    return w[:, ::sh, ::sw]


def _strided_slice_parts(node, shape, begin, end, strides):
    if node.int("ellipsis_mask") or node.int("new_axis_mask"):
        raise ConversionError(f"{node.name}: StridedSlice with an ellipsis or new axes is not supported")
    bm, em, sm = node.int("begin_mask"), node.int("end_mask"), node.int("shrink_axis_mask")
    parts = []
    for i, dim in enumerate(shape):
        if i >= len(begin):
            parts.append((None, None, 1, False))
            continue
        b = None if bm >> i & 1 else int(begin[i])
        e = None if em >> i & 1 else int(end[i])
        parts.append((b, e, int(strides[i]), bool(sm >> i & 1)))
    return parts


def evaluate(node, args):
    """The node's value from its inputs' values."""
    op = node.op
    if op in ("Conv2D", "DepthwiseConv2dNative"):
        x, f = args
        if node.ints("dilations") not in ([], [1, 1, 1, 1]) or node.string("data_format") != "NHWC":
            raise ConversionError(f"{node.name}: only NHWC without dilation is supported")
        kh, kw = f.shape[0], f.shape[1]
        win = _windows(x, kh, kw, node.ints("strides"), node.string("padding"))
        if op == "Conv2D":
            return np.einsum("bhwcij,ijco->bhwo", win, f, optimize=True).astype(np.float32)
        out = np.einsum("bhwcij,ijcm->bhwcm", win, f, optimize=True)
        return out.reshape(out.shape[0], out.shape[1], out.shape[2], -1).astype(np.float32)
    if op == "MaxPool":
        k = node.ints("ksize")
        win = _windows(args[0], k[1], k[2], node.ints("strides"), node.string("padding"), -np.inf)
        return win.max(axis=(4, 5))
    if op == "AddV2":
        return args[0] + args[1]
    if op == "Sub":
        return args[0] - args[1]
    if op == "Mul":
        return args[0] * args[1]
    if op == "Maximum":
        return np.maximum(args[0], args[1])
    if op == "Minimum":
        return np.minimum(args[0], args[1])
    if op == "AddN":
        out = args[0]
        for a in args[1:]:
            out = out + a
        return out
    if op == "Prelu":
        x, alpha = args
        return np.where(x < 0, alpha * x, x).astype(x.dtype)
    if op == "Square":
        return args[0] * args[0]
    if op == "Rsqrt":
        return (1.0 / np.sqrt(args[0])).astype(args[0].dtype)
    if op == "Floor":
        return np.floor(args[0])
    if op == "Cast":
        return args[0].astype(node.type("DstT"))
    if op == "Pad":
        return np.pad(args[0], [(int(a), int(b)) for a, b in args[1]])
    if op == "Reshape":
        return args[0].reshape([int(v) for v in np.atleast_1d(args[1])])
    if op == "Transpose":
        return np.transpose(args[0], [int(v) for v in args[1]])
    if op == "ConcatV2":
        return np.concatenate(args[:-1], axis=int(args[-1]))
    if op == "StridedSlice":
        x = args[0]
        parts = _strided_slice_parts(node, x.shape, args[1], args[2], args[3])
        index = tuple(b if shrink else slice(b, e, s) for b, e, s, shrink in parts)
        return np.array(x[index])
    if op == "GatherV2":
        if node.int("batch_dims"):
            raise ConversionError(f"{node.name}: GatherV2 with batch dimensions is not supported")
        return np.take(args[0], args[1], axis=int(args[2]))
    if op == "GatherNd":
        params, idx = args
        return params[tuple(np.moveaxis(idx, -1, 0))]
    if op == "BatchMatMulV2":
        a, b = args
        if node.flag("adj_x"):
            a = np.swapaxes(a, -1, -2)
        if node.flag("adj_y"):
            b = np.swapaxes(b, -1, -2)
        return np.matmul(a, b)
    if op in ("Sum", "Max", "Min", "Prod"):
        reduce = {"Sum": np.sum, "Max": np.max, "Min": np.min, "Prod": np.prod}[op]
        axes = tuple(int(v) for v in np.atleast_1d(args[1]))
        return reduce(args[0], axis=axes, keepdims=node.flag("keep_dims")).astype(args[0].dtype)
    raise ConversionError(f"{node.name}: operation {op} is not supported")


def run(graph, image):
    """Every node's value for one input."""
    values = {}
    for n in graph.nodes:
        if n.op == "Const":
            values[n.name] = graph.consts[n.name]
        elif n.op == "Placeholder":
            values[n.name] = image
        else:
            values[n.name] = evaluate(n, [values[i] for i in n.inputs])
    return values


# ---- conversion to ONNX -------------------------------------------------------------------------

class _Builder:
    def __init__(self, values):
        self.values = values  # every tensor's value for one input: shapes and constants
        self.nodes, self.inits, self.made = [], {}, set()

    def const(self, name, value):
        if name not in self.inits:
            self.inits[name] = numpy_helper.from_array(np.asarray(value), name)
        return name

    def add(self, op, inputs, outputs, **attrs):
        self.nodes.append(helper.make_node(op, inputs, outputs, name=outputs[0], **attrs))
        return outputs[0]


def _nchw(b, x):
    """The tensor in (batch, channels, height, width), made once for all its users."""
    name = x + "__nchw"
    if name not in b.made:
        b.made.add(name)
        b.add("Transpose", [x], [name], perm=[0, 3, 1, 2])
    return name


def _convert(b, node, shape_of):
    """ONNX nodes computing the TF node's value under the same name."""
    op, name, ins = node.op, node.name, node.inputs
    elementwise = {"AddV2": "Add", "Sub": "Sub", "Mul": "Mul", "Maximum": "Max", "Minimum": "Min",
                   "AddN": "Sum", "Floor": "Floor"}
    if op == "Prelu":
        # x where it is positive, slope * x elsewhere, as max(x, 0) + slope * min(x, 0): the same
        # values, in operations the runtime runs much faster than its own per-channel PRelu.
        pos = b.add("Relu", [ins[0]], [name + "__pos"])
        neg = b.add("Min", [ins[0], b.const("zero__f32", np.array(0, np.float32))], [name + "__neg"])
        b.add("Add", [pos, b.add("Mul", [neg, ins[1]], [name + "__scaled"])], [name])
    elif op in elementwise:
        b.add(elementwise[op], ins, [name])
    elif op in ("Conv2D", "DepthwiseConv2dNative"):
        f = b.values[ins[1]]
        kh, kw = f.shape[0], f.shape[1]
        strides = node.ints("strides")[1:3]
        if node.string("padding") == "SAME":
            ph = _same_pads(shape_of(ins[0])[1], kh, strides[0])
            pw = _same_pads(shape_of(ins[0])[2], kw, strides[1])
        else:
            ph = pw = (0, 0)
        if op == "Conv2D":
            w, group = f.transpose(3, 2, 0, 1), 1
        else:
            w = f.reshape(kh, kw, -1).transpose(2, 0, 1)[:, None, :, :]
            group = f.shape[2]
        wname = b.const(ins[1] + "__oihw", np.ascontiguousarray(w, np.float32))
        conv = b.add("Conv", [_nchw(b, ins[0]), wname], [name + "__nchw_out"], kernel_shape=[kh, kw],
                     strides=strides, pads=[ph[0], pw[0], ph[1], pw[1]], group=group)
        b.add("Transpose", [conv], [name], perm=[0, 2, 3, 1])
    elif op == "MaxPool":
        k, s = node.ints("ksize"), node.ints("strides")
        if node.string("padding") == "SAME":
            ph = _same_pads(shape_of(ins[0])[1], k[1], s[1])
            pw = _same_pads(shape_of(ins[0])[2], k[2], s[2])
        else:
            ph = pw = (0, 0)
        pool = b.add("MaxPool", [_nchw(b, ins[0])], [name + "__nchw_out"], kernel_shape=k[1:3], strides=s[1:3],
                     pads=[ph[0], pw[0], ph[1], pw[1]])
        b.add("Transpose", [pool], [name], perm=[0, 2, 3, 1])
    elif op == "Square":
        b.add("Mul", [ins[0], ins[0]], [name])
    elif op == "Rsqrt":
        b.add("Reciprocal", [b.add("Sqrt", [ins[0]], [name + "__sqrt"])], [name])
    elif op == "Cast":
        to = _ONNX_TYPES[np.dtype(node.type("DstT"))]
        b.add("Cast", ins, [name], to=to)
    elif op == "Pad":
        p = np.asarray(b.values[ins[1]], np.int64)
        pads = b.const(name + "__pads", np.concatenate([p[:, 0], p[:, 1]]))
        b.add("Pad", [ins[0], pads], [name], mode="constant")
    elif op == "Reshape":
        shape = b.const(name + "__shape", np.atleast_1d(np.asarray(b.values[ins[1]], np.int64)))
        b.add("Reshape", [ins[0], shape], [name])
    elif op == "Transpose":
        b.add("Transpose", [ins[0]], [name], perm=[int(v) for v in b.values[ins[1]]])
    elif op == "ConcatV2":
        b.add("Concat", ins[:-1], [name], axis=int(b.values[ins[-1]]))
    elif op == "StridedSlice":
        shape = shape_of(ins[0])
        parts = _strided_slice_parts(node, shape, b.values[ins[1]], b.values[ins[2]], b.values[ins[3]])
        big = np.iinfo(np.int64).max
        starts, ends, steps, squeeze = [], [], [], []
        for axis, (lo, hi, step, shrink) in enumerate(parts):
            if shrink:
                lo = lo + shape[axis] if lo < 0 else lo
                starts.append(lo), ends.append(lo + 1), steps.append(1), squeeze.append(axis)
                continue
            starts.append(lo if lo is not None else (0 if step > 0 else big))
            ends.append(hi if hi is not None else (big if step > 0 else -big - 1))
            steps.append(step)
        axes = list(range(len(parts)))
        sliced = b.add("Slice", [ins[0], b.const(name + "__starts", np.array(starts, np.int64)),
                                 b.const(name + "__ends", np.array(ends, np.int64)),
                                 b.const(name + "__axes", np.array(axes, np.int64)),
                                 b.const(name + "__steps", np.array(steps, np.int64))],
                       [name + "__slice" if squeeze else name])
        if squeeze:
            b.add("Squeeze", [sliced, b.const(name + "__squeeze", np.array(squeeze, np.int64))], [name])
    elif op == "GatherV2":
        b.add("Gather", ins[:2], [name], axis=int(b.values[ins[2]]))
    elif op == "GatherNd":
        idx = b.add("Cast", [ins[1]], [name + "__indices"], to=TensorProto.INT64)
        b.add("GatherND", [ins[0], idx], [name])
    elif op == "BatchMatMulV2":
        a, c = ins
        for flag, which in (("adj_x", 0), ("adj_y", 1)):
            if node.flag(flag):
                rank = len(shape_of(ins[which]))
                perm = list(range(rank - 2)) + [rank - 1, rank - 2]
                t = b.add("Transpose", [ins[which]], [f"{name}__{flag}"], perm=perm)
                a, c = (t, c) if which == 0 else (a, t)
        b.add("MatMul", [a, c], [name])
    elif op in ("Sum", "Max", "Min", "Prod"):
        axes = [int(v) for v in np.atleast_1d(b.values[ins[1]])]
        keep = int(node.flag("keep_dims"))
        if op == "Sum":
            b.add("ReduceSum", [ins[0], b.const(name + "__axes", np.array(axes, np.int64))], [name], keepdims=keep)
        else:
            b.add({"Max": "ReduceMax", "Min": "ReduceMin", "Prod": "ReduceProd"}[op], [ins[0]], [name],
                  axes=axes, keepdims=keep)
    else:
        raise ConversionError(f"{name}: operation {op} is not supported")


def convert(graph, values):
    """The graph's nodes and initializers in ONNX, every tensor named as its TF node, from the
    values of one evaluation (they fix every shape)."""
    b = _Builder(values)
    for n in graph.nodes:
        if n.op not in ("Const", "Placeholder"):
            _convert(b, n, lambda name: values[name].shape)
    # The constants the ONNX nodes read as tensors; those that only set attributes are left out.
    read = {i for n in b.nodes for i in n.input}
    for n in graph.nodes:
        if n.op == "Const" and n.name in read:
            b.const(n.name, values[n.name])
    return b.nodes, list(b.inits.values())


def onnx_type(value):
    return _ONNX_TYPES[np.asarray(value).dtype]
