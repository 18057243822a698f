% results_compare(a, b): whether the results saved by results_dump in the
% files a and b are the same to the bit, result by result.
function results_compare(a, b)
  A = load(a); B = load(b);
  n = numel(A.R); bad = 0;
  for k = 1:n
    x = A.R{k}; y = B.R{k};
    same = isequal(size(x), size(y)) && isequal(typecast(real(x(:)), 'uint64'), typecast(real(y(:)), 'uint64')) ...
           && isequal(typecast(imag(x(:)), 'uint64'), typecast(imag(y(:)), 'uint64'));
    if ~same, bad = bad + 1; printf('  result %d differs\n', k); end
  end
  printf('%s vs %s: %d of %d results bit-identical\n', a, b, n - bad, n);
end
