"""A TF.js graph model (model.json and its weight shards) read into numpy, evaluated node by node
with numpy, and converted to ONNX nodes.

Only the operation types that the face landmark graph uses are known; any other type stops the
conversion with its name. TF's pictures are (batch, height, width, channels); ONNX's convolutions
and poolings take (batch, channels, height, width). What a convolution or pooling makes stays in
the second layout through the operations that do not care (element by element, padding,
concatenation), with constants turned to match, so that per-channel arithmetic broadcasts over
whole planes; a transpose back is made only where an operation needs TF's layout.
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
    def __init__(self, values, consts):
        self.values = values  # every tensor's value for one input: shapes and constants
        self.consts = consts
        self.nodes, self.inits, self.made = [], {}, set()
        # Tensors held as NAME__nchw (batch, channels, height, width); NAME itself exists only once
        # something needed TF's layout.
        self.channels_first, self.made_nhwc = set(), set()

    def const(self, name, value):
        if name not in self.inits:
            self.inits[name] = numpy_helper.from_array(np.asarray(value), name)
        return name

    def add(self, op, inputs, outputs, **attrs):
        self.nodes.append(helper.make_node(op, inputs, outputs, name=outputs[0], **attrs))
        return outputs[0]


_TO_NCHW, _TO_NHWC = [0, 3, 1, 2], [0, 2, 3, 1]
_AXIS_IN_NCHW = {0: 0, 1: 2, 2: 3, 3: 1}


def _nchw(b, x):
    """The tensor in (batch, channels, height, width), made once for all its users; a constant is
    turned as a value."""
    name = x + "__nchw"
    if x in b.channels_first or name in b.made:
        return name
    b.made.add(name)
    if x in b.consts:
        v = np.asarray(b.values[x])
        b.const(name, np.ascontiguousarray(v.reshape([1] * (4 - v.ndim) + list(v.shape)).transpose(_TO_NCHW)))
    else:
        b.add("Transpose", [x], [name], perm=_TO_NCHW)
    return name


def _nhwc(b, x):
    """The tensor in TF's layout."""
    if x in b.channels_first and x not in b.made_nhwc:
        b.made_nhwc.add(x)
        b.add("Transpose", [x + "__nchw"], [x], perm=_TO_NHWC)
    return x


def _stays_channels_first(b, node):
    """Whether the node can work on (batch, channels, height, width): it is one that does not care
    about the layout, makes a 4-dimensional value, takes one that is already held so, and all its
    other inputs are 4-dimensional or constants that broadcast."""
    if node.op not in _LAYOUT_FREE or np.ndim(b.values[node.name]) != 4:
        return False
    tensors = node.inputs[:-1] if node.op == "ConcatV2" else node.inputs[:1] if node.op == "Pad" else node.inputs
    if not any(i in b.channels_first for i in tensors):
        return False
    return all(np.ndim(b.values[i]) == 4 or (i in b.consts and np.ndim(b.values[i]) <= 4) for i in tensors)


def _prelu(b, x, slope, out):
    """x where it is positive, slope * x elsewhere, as max(x, 0) + slope * min(x, 0): the same
    values, in operations the runtime runs much faster than its own per-channel PRelu."""
    pos = b.add("Relu", [x], [out + "__pos"])
    neg = b.add("Min", [x, b.const("zero__f32", np.array(0, np.float32))], [out + "__neg"])
    b.add("Add", [pos, b.add("Mul", [neg, slope], [out + "__scaled"])], [out])


_ELEMENTWISE = {"AddV2": "Add", "Sub": "Sub", "Mul": "Mul", "Maximum": "Max", "Minimum": "Min", "AddN": "Sum",
                "Prelu": "PRelu", "Floor": "Floor"}
_LAYOUT_FREE = set(_ELEMENTWISE) | {"Square", "Rsqrt", "Cast", "Pad", "ConcatV2"}


def _convert_channels_first(b, node):
    op, name, ins = node.op, node.name, node.inputs
    out = [name + "__nchw"]
    b.channels_first.add(name)
    if op == "Prelu":
        _prelu(b, _nchw(b, ins[0]), _nchw(b, ins[1]), out[0])
    elif op in _ELEMENTWISE:
        b.add(_ELEMENTWISE[op], [_nchw(b, i) for i in ins], out)
    elif op == "Square":
        x = _nchw(b, ins[0])
        b.add("Mul", [x, x], out)
    elif op == "Rsqrt":
        b.add("Reciprocal", [b.add("Sqrt", [_nchw(b, ins[0])], [name + "__sqrt"])], out)
    elif op == "Cast":
        b.add("Cast", [_nchw(b, ins[0])], out, to=_ONNX_TYPES[np.dtype(node.type("DstT"))])
    elif op == "Pad":
        p = np.asarray(b.values[ins[1]], np.int64)[_TO_NCHW]
        pads = b.const(name + "__pads", np.concatenate([p[:, 0], p[:, 1]]))
        b.add("Pad", [_nchw(b, ins[0]), pads], out, mode="constant")
    else:  # ConcatV2
        axis = int(b.values[ins[-1]]) % 4
        b.add("Concat", [_nchw(b, i) for i in ins[:-1]], out, axis=_AXIS_IN_NCHW[axis])


def _convert(b, node, shape_of):
    """ONNX nodes computing the TF node's value, under its name in TF's layout or under
    NAME__nchw in the other."""
    if _stays_channels_first(b, node):
        _convert_channels_first(b, node)
        return
    op, name = node.op, node.name
    ins = node.inputs if op in ("Conv2D", "DepthwiseConv2dNative", "MaxPool") else [_nhwc(b, i) for i in node.inputs]
    if op == "Prelu":
        _prelu(b, ins[0], ins[1], name)
    elif op in _ELEMENTWISE:
        b.add(_ELEMENTWISE[op], ins, [name])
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
        b.add("Conv", [_nchw(b, node.inputs[0]), wname], [name + "__nchw"], kernel_shape=[kh, kw],
              strides=strides, pads=[ph[0], pw[0], ph[1], pw[1]], group=group)
        b.channels_first.add(name)
    elif op == "MaxPool":
        k, s = node.ints("ksize"), node.ints("strides")
        if node.string("padding") == "SAME":
            ph = _same_pads(shape_of(ins[0])[1], k[1], s[1])
            pw = _same_pads(shape_of(ins[0])[2], k[2], s[2])
        else:
            ph = pw = (0, 0)
        b.add("MaxPool", [_nchw(b, node.inputs[0])], [name + "__nchw"], kernel_shape=k[1:3], strides=s[1:3],
              pads=[ph[0], pw[0], ph[1], pw[1]])
        b.channels_first.add(name)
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
    """The graph's nodes and initializers in ONNX, from the values of one evaluation (they fix
    every shape), and the names of the nodes whose value is held as NAME__nchw (batch, channels,
    height, width) rather than under NAME in TF's layout. The graph's outputs are in TF's layout."""
    b = _Builder(values, graph.consts)
    for n in graph.nodes:
        if n.op not in ("Const", "Placeholder"):
            _convert(b, n, lambda name: values[name].shape)
    for o in graph.outputs:
        _nhwc(b, o)
    # The constants the ONNX nodes read as tensors; those that only set attributes are left out.
    read = {i for n in b.nodes for i in n.input}
    for n in graph.nodes:
        if n.op == "Const" and n.name in read:
            b.const(n.name, values[n.name])
    return b.nodes, list(b.inits.values()), set(b.channels_first)


def onnx_type(value):
    return _ONNX_TYPES[np.asarray(value).dtype]
